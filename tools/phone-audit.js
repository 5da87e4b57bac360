// Reads "phone_e164,country_code" CSV lines (with their header) on standard
// input and prints, per country, how many numbers libphonenumber-js's full
// metadata counts valid for that country, with a few of the others.
//
//   node phone-audit.js < records.csv        (libphonenumber-js on NODE_PATH)
'use strict';

// The full ("max") metadata: the default one checks little more than lengths.
const { parsePhoneNumberFromString } = require('libphonenumber-js/max');
const readline = require('readline');

const ShownInvalid = 5;
// Regions whose numbers an address of the country carries, as the program
// counts them: Åland's (AX) in Finnish addresses in Mariehamn.
const AlsoCounted = { FI: ['AX'] };
const byCountry = new Map();
const verdicts = new Map(); // a number's verdict, by number and country

function validForCountry(e164, country) {
    const key = e164 + ',' + country;
    let valid = verdicts.get(key);
    if (valid === undefined) {
        const number = parsePhoneNumberFromString(e164);
        valid = Boolean(number && number.isValid() &&
            (number.country === country || (AlsoCounted[country] || []).includes(number.country)));
        verdicts.set(key, valid);
    }
    return valid;
}

const input = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
input.on('line', (line) => {
    if (line === '' || line.startsWith('phone_e164')) return;
    const [e164, country] = line.split(',');
    let tally = byCountry.get(country);
    if (!tally) {
        tally = { records: 0, valid: 0, invalid: new Set() };
        byCountry.set(country, tally);
    }
    ++tally.records;
    if (validForCountry(e164, country)) ++tally.valid;
    else if (tally.invalid.size < ShownInvalid) tally.invalid.add(e164);
});
input.on('close', () => {
    for (const [country, tally] of byCountry) {
        const share = (100 * tally.valid / tally.records).toFixed(2);
        console.log([country, tally.records, tally.valid, share + '%', [...tally.invalid].join(' ')]
            .join('\t'));
    }
});
