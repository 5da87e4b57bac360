#!/usr/bin/python3
"""Checks the identity numbers in records written by tavrinel-generate.

Reads JSON Lines on standard input, one record a line with string values:
country_code, country, gender ("male"/"female"), birthdate (YYYY-MM-DD),
given_name, surname, city, postcode, national_id, national_id_kind and,
optionally, bank_account and bank_account_kind.

Every national_id must be valid by python-stdnum (Debian python3-stdnum) or,
for the countries it does not cover, by the published rule written out below,
and must agree with the record wherever the number encodes the birth date, the
sex, the name or the place. Prints a summary per country and exits non-zero,
listing the first failures, when anything is wrong.

Run it with /usr/bin/python3: the Python on PATH may lack stdnum.
"""

import argparse
import collections
import csv
import datetime
import json
import os
import re
import sys
import unicodedata

try:
    from stdnum import iban
    from stdnum.at import vnr
    from stdnum.au import tfn
    from stdnum.be import nn
    from stdnum.br import cpf
    from stdnum.ca import sin
    from stdnum.ch import ssn as ch_ssn
    from stdnum.cy import vat as cy_vat
    from stdnum.cz import rc
    from stdnum.de import idnr
    from stdnum.dk import cpr
    from stdnum.ee import ik
    from stdnum.es import dni
    from stdnum.exceptions import ValidationError
    from stdnum.fi import hetu
    from stdnum.fr import nir
    from stdnum.is_ import kennitala
    from stdnum.it import codicefiscale
    from stdnum.nl import bsn
    from stdnum.no import fodselsnummer
    from stdnum.nz import ird
    from stdnum.pl import pesel
    from stdnum.pt import nif
    from stdnum.se import personnummer
    from stdnum.si import emso
    from stdnum.us import ssn as us_ssn
    from stdnum.za import idnr as za_idnr
except ImportError as error:
    sys.exit('python-stdnum is missing (install python3-stdnum and run with '
             '/usr/bin/python3): %s' % error)

ALL_COUNTRIES = ('AT AU BE BR CA CH CY CZ DE DK EE ES FI FR GB GL HU IS IT NL '
                 'NO NZ PL PT SE SI TN UY US ZA').split()

EXPECTED_KIND = {
    'AT': 'Sozialversicherungsnummer', 'AU': 'TFN', 'BE': 'Rijksregisternummer',
    'BR': 'CPF', 'CA': 'SIN', 'CH': 'AHV-Nummer', 'CY': 'TIC',
    'CZ': 'rodné číslo', 'DE': 'IdNr', 'DK': 'CPR-nummer', 'EE': 'isikukood',
    'ES': 'DNI', 'FI': 'henkilötunnus', 'FR': 'NIR',
    'GB': 'National Insurance number', 'GL': 'CPR-nummer',
    'HU': 'személyi szám', 'IS': 'kennitala', 'IT': 'codice fiscale',
    'NL': 'BSN', 'NO': 'fødselsnummer', 'NZ': 'IRD number', 'PL': 'PESEL',
    'PT': 'NIF', 'SE': 'personnummer', 'SI': 'EMŠO', 'TN': 'CIN',
    'UY': 'cédula de identidad', 'US': 'SSN', 'ZA': 'ID number',
}


class Failure(Exception):
    """A number that is invalid or disagrees with its record."""


class Context:
    """What the checks share: options, place codes and skip counts."""

    def __init__(self, synthetic, place_codes):
        self.synthetic = synthetic
        self.place_codes = place_codes  # {'FR': {(city, postcode): code}, ...}
        self.skipped = collections.Counter()  # (country, what) -> count


# ---- Record fields ----------------------------------------------------------

def birth_date(record):
    return datetime.date.fromisoformat(record['birthdate'])


def sex(record):
    return {'male': 'M', 'female': 'F'}[record['gender']]


def expect(what, found, wanted):
    if found != wanted:
        raise Failure('%s %s, record says %s' % (what, found, wanted))


def expect_same_day_ignoring_century(found, born):
    expect('birth date (century not encoded)',
           found.strftime('%y-%m-%d'), born.strftime('%y-%m-%d'))


def validated(module, number, **options):
    try:
        return module.validate(number, **options)
    except ValidationError as error:
        raise Failure('rejected by stdnum.%s: %s' % (module.__name__.split('.', 1)[1], error))


def digits_only(number):
    return re.sub(r'[^0-9A-Z]', '', number.upper())


# ---- Checks through python-stdnum, with its decoding where it has one --------

def check_with_date_and_gender(module):
    def check(record, number, context):
        validated(module, number)
        expect('birth date', module.get_birth_date(number), birth_date(record))
        expect('sex', module.get_gender(number), sex(record))
    return check


def check_plain(module):
    def check(record, number, context):
        validated(module, number)
    return check


def check_austria(record, number, context):
    compact = vnr.compact(validated(vnr, number))
    # The number holds DDMMYY after the serial and check digit.
    found = datetime.datetime.strptime(compact[4:], '%d%m%y').date()
    expect_same_day_ignoring_century(found, birth_date(record))


def check_belgium(record, number, context):
    compact = validated(nn, number)
    expect('birth date', nn.get_birth_date(compact), birth_date(record))
    expect('sex', 'M' if int(compact[6:9]) % 2 else 'F', sex(record))


# The first digits of a CEP give the state, the state its fiscal region.
BRAZILIAN_CEP_REGIONS = (
    (1000, 19999, 8),  # SP
    (20000, 29999, 7),  # RJ, ES
    (30000, 39999, 6),  # MG
    (40000, 49999, 5),  # BA, SE
    (50000, 59999, 4),  # PE, AL, PB, RN
    (60000, 65999, 3),  # CE, PI, MA
    (66000, 69999, 2),  # PA, AP, AM, RR, AC
    (70000, 76799, 1),  # DF, GO
    (76800, 76999, 2),  # RO
    (77000, 78899, 1),  # TO, MT
    (78900, 78999, 2),  # RO
    (79000, 79999, 1),  # MS
    (80000, 89999, 9),  # PR, SC
    (90000, 99999, 0),  # RS
)


def check_brazil(record, number, context):
    compact = validated(cpf, number)
    cep = re.sub(r'\D', '', record.get('postcode', ''))
    if len(cep) != 8:
        context.skipped[('BR', 'fiscal region (no CEP)')] += 1
        return
    prefix = int(cep[:5])
    for low, high, region in BRAZILIAN_CEP_REGIONS:
        if low <= prefix <= high:
            expect('fiscal region (9th digit)', int(compact[8]), region)
            return
    raise Failure('CEP %s lies in no state' % record['postcode'])


# The first letter of a postal code gives the province, the province the
# first digit of the SIN.
CANADIAN_SIN_DIGITS = {
    'A': '1', 'B': '1', 'C': '1', 'E': '1',  # NL, NS, PE, NB
    'G': '23', 'H': '23', 'J': '23',  # QC
    'K': '45', 'L': '45', 'M': '45', 'N': '45', 'P': '45',  # ON
    'R': '6', 'S': '6', 'T': '6', 'X': '6',  # MB, SK, AB, NT and NU
    'V': '7', 'Y': '7',  # BC, YT
}


def check_canada(record, number, context):
    compact = validated(sin, number)
    postcode = record.get('postcode', '').strip().upper()
    allowed = CANADIAN_SIN_DIGITS.get(postcode[:1])
    if allowed is None:
        raise Failure('postal code %r names no province' % record.get('postcode'))
    if compact[0] not in allowed:
        raise Failure('first digit %s, province of %s gives %s' % (compact[0], postcode, allowed))


def check_czech(record, number, context):
    compact = validated(rc, number)
    expect('birth date', rc.get_birth_date(compact), birth_date(record))
    expect('sex', 'F' if int(compact[2:4]) > 50 else 'M', sex(record))


def check_denmark(record, number, context):
    compact = validated(cpr, number)
    expect('birth date', cpr.get_birth_date(compact), birth_date(record))
    expect('sex', 'M' if int(compact[-1]) % 2 else 'F', sex(record))


def check_finland(record, number, context):
    compact = validated(hetu, number, allow_temporary=context.synthetic)
    individual = int(compact[7:10])
    if context.synthetic and individual < 900:
        raise Failure('individual number %03d outside the test series 900-999' % individual)
    century = {'-': 1900, '+': 1800, 'A': 2000}[compact[6]]
    found = datetime.date(century + int(compact[4:6]), int(compact[2:4]), int(compact[0:2]))
    expect('birth date', found, birth_date(record))
    expect('sex', 'M' if individual % 2 else 'F', sex(record))


def place_code(context, country, record):
    codes = context.place_codes.get(country)
    if codes is None:
        context.skipped[(country, 'place (no IdCode column)')] += 1
        return None
    code = codes.get((record.get('city', ''), record.get('postcode', '')))
    if code is None:
        raise Failure('no IdCode for %s %s in places.tsv' % (record.get('postcode'), record.get('city')))
    return code


def check_france(record, number, context):
    compact = validated(nir, number)
    born = birth_date(record)
    expect('sex digit', compact[0], {'M': '1', 'F': '2'}[sex(record)])
    expect('birth year and month', compact[1:5], born.strftime('%y%m'))
    code = place_code(context, 'FR', record)
    if code is not None:
        expect('département and commune', compact[5:10], code.upper())


def check_hungary(record, number, context):
    # Személyi azonosító: sex and century, YYMMDD, serial, check digit; digit i
    # weighs i for people born before 1997, 11 - i after (1996. évi XX. tv.).
    compact = re.sub(r'[ -]', '', number)
    if not re.fullmatch(r'\d{11}', compact):
        raise Failure('not eleven digits')
    first = int(compact[0])
    if first not in (1, 2, 3, 4):
        raise Failure('first digit %d is not a citizen born 1900-2099' % first)
    century = 1900 if first in (1, 2) else 2000
    try:
        found = datetime.date(century + int(compact[1:3]), int(compact[3:5]), int(compact[5:7]))
    except ValueError:
        raise Failure('no such birth date')
    expect('birth date', found, birth_date(record))
    expect('sex', 'M' if first % 2 else 'F', sex(record))
    weights = range(1, 11) if found < datetime.date(1997, 1, 1) else range(10, 0, -1)
    remainder = sum(w * int(d) for w, d in zip(weights, compact[:10])) % 11
    if remainder == 10 or remainder != int(compact[10]):
        raise Failure('check digit %s, rule gives %d' % (compact[10], remainder))


def check_iceland(record, number, context):
    compact = kennitala.compact(validated(kennitala, number))
    century = {'9': 1900, '0': 2000}[compact[9]]
    found = datetime.date(century + int(compact[4:6]), int(compact[2:4]), int(compact[0:2]))
    expect('birth date', found, birth_date(record))


ROMAN_LETTERS = {'ß': 'ss', 'æ': 'ae', 'ø': 'o', 'œ': 'oe', 'ł': 'l', 'đ': 'd',
                 'ð': 'd', 'þ': 'th', 'ı': 'i', 'ħ': 'h'}


def latin_letters(name):
    """The name as lowercase a-z, or None when it is not written in Latin."""
    decomposed = unicodedata.normalize('NFKD', name.lower())
    plain = ''.join(ROMAN_LETTERS.get(c, c) for c in decomposed
                    if not unicodedata.combining(c))
    letters = ''.join(c for c in plain if c.isalpha())
    return letters if re.fullmatch(r'[a-z]*', letters) else None


def italian_name_code(letters, given):
    consonants = [c for c in letters if c not in 'aeiou']
    vowels = [c for c in letters if c in 'aeiou']
    if given and len(consonants) >= 4:
        consonants = [consonants[0]] + consonants[2:]
    return (''.join(consonants + vowels) + 'xxx')[:3].upper()


def without_omocodia(text):
    """The digits of a code's date and comune that the register wrote as
    letters (L for 0 to V for 9), where two people would otherwise share a
    code, as digits again: positions 2 and 5 (the month and the comune's
    letter) keep theirs."""
    return ''.join(c if i in (2, 5) or c not in 'LMNPQRSTUV' else str('LMNPQRSTUV'.index(c))
                   for i, c in enumerate(text))


def check_italy(record, number, context):
    compact = validated(codicefiscale, number)
    if len(compact) != 16:
        raise Failure('an 11-digit company number, not a personal code')
    born = birth_date(record)
    found = codicefiscale.get_birth_date(compact)
    expect_same_day_ignoring_century(found, born)
    # stdnum reads the sex from the day's digits as they are written.
    plain = compact[:6] + without_omocodia(compact[6:15]) + compact[15]
    expect('sex', codicefiscale.get_gender(plain), sex(record))
    for field, start, given in (('surname', 0, False), ('given_name', 3, True)):
        letters = latin_letters(record.get(field, ''))
        if letters is None:
            context.skipped[('IT', field + ' (not Latin script)')] += 1
            continue
        expect(field + ' letters', compact[start:start + 3], italian_name_code(letters, given))
    code = place_code(context, 'IT', record)
    if code is not None:
        expect('comune', plain[11:15], code.upper())


def norwegian_birth_date(compact):
    """The date of an ordinary or a test person's (month plus 80) number."""
    month = int(compact[2:4])
    if month > 80:
        month -= 80
    year = int(compact[4:6])
    individual = int(compact[6:9])
    if individual < 500:
        year += 1900
    elif year < 40:
        year += 2000
    elif individual >= 900:
        year += 1900
    else:
        year += 1800
    return datetime.date(year, month, int(compact[0:2]))


def check_norway(record, number, context):
    compact = fodselsnummer.compact(number)
    if context.synthetic:
        # stdnum reads the months of test persons as H-numbers and rejects
        # them, so their check digits are tested directly.
        if not re.fullmatch(r'\d{11}', compact):
            raise Failure('not eleven digits')
        if not 81 <= int(compact[2:4]) <= 92:
            raise Failure('month %s is outside the test series (81-92)' % compact[2:4])
        if (compact[9] != fodselsnummer.calc_check_digit1(compact[:9]) or
                compact[10] != fodselsnummer.calc_check_digit2(compact[:10])):
            raise Failure('check digits do not match')
    else:
        validated(fodselsnummer, compact)
    try:
        found = norwegian_birth_date(compact)
    except ValueError:
        raise Failure('no such birth date')
    expect('birth date', found, birth_date(record))
    expect('sex', fodselsnummer.get_gender(compact), sex(record))


def check_portugal(record, number, context):
    compact = validated(nif, number)
    if compact[0] not in '123':
        raise Failure('first digit %s is not an individual\'s' % compact[0])


def check_south_africa(record, number, context):
    compact = validated(za_idnr, number)
    expect_same_day_ignoring_century(za_idnr.get_birth_date(compact), birth_date(record))
    expect('sex', za_idnr.get_gender(compact), sex(record))
    expect('citizenship', za_idnr.get_citizenship(compact), 'citizen')


def check_tunisia(record, number, context):
    # The national identity card number is eight digits with no check digit.
    if not re.fullmatch(r'[01]\d{7}', number) or number == '00000000':
        raise Failure('not eight digits starting 0 or 1')


def check_united_kingdom(record, number, context):
    # HMRC: D F I Q U V never in the prefix, O never second, some prefixes
    # withheld; six digits; suffix A to D.
    compact = number.replace(' ', '')
    match = re.fullmatch(r'([A-Z]{2})\d{6}[A-D]', compact)
    if not match:
        raise Failure('not two letters, six digits and A-D')
    prefix = match.group(1)
    if (set(prefix) & set('DFIQUV') or prefix[1] == 'O' or
            prefix in ('BG', 'GB', 'NK', 'KN', 'TN', 'NT', 'ZZ')):
        raise Failure('prefix %s is never allocated' % prefix)


def check_uruguay(record, number, context):
    # Cédula: up to seven digits and a check digit from weights 2987634.
    match = re.fullmatch(r'(\d{1,3}(?:\.\d{3}){1,2})-(\d)', number)
    if not match:
        raise Failure('not written as 1.234.567-8')
    digits = match.group(1).replace('.', '').zfill(7)
    total = sum(w * int(d) for w, d in zip((2, 9, 8, 7, 6, 3, 4), digits))
    expected = (10 - total % 10) % 10
    if int(match.group(2)) != expected:
        raise Failure('check digit %s, rule gives %d' % (match.group(2), expected))


def check_sweden(record, number, context):
    compact = validated(personnummer, number)
    expect('birth date', personnummer.get_birth_date(compact), birth_date(record))
    expect('sex', personnummer.get_gender(compact), sex(record))


CHECKS = {
    'AT': check_austria,
    'AU': check_plain(tfn),
    'BE': check_belgium,
    'BR': check_brazil,
    'CA': check_canada,
    'CH': check_plain(ch_ssn),
    'CY': check_plain(cy_vat),
    'CZ': check_czech,
    'DE': check_plain(idnr),
    'DK': check_denmark,
    'EE': check_with_date_and_gender(ik),
    'ES': check_plain(dni),
    'FI': check_finland,
    'FR': check_france,
    'GB': check_united_kingdom,
    'GL': check_denmark,
    'HU': check_hungary,
    'IS': check_iceland,
    'IT': check_italy,
    'NL': check_plain(bsn),
    'NO': check_norway,
    'NZ': check_plain(ird),
    'PL': check_with_date_and_gender(pesel),
    'PT': check_portugal,
    'SE': check_sweden,
    'SI': check_with_date_and_gender(emso),
    'TN': check_tunisia,
    'UY': check_uruguay,
    'US': check_plain(us_ssn),
    'ZA': check_south_africa,
}


# ---- Bank accounts ----------------------------------------------------------

def check_bank_account(record):
    """A message when the record's bank account is invalid, otherwise None."""
    account = record.get('bank_account')
    if not account or record.get('bank_account_kind') != 'IBAN':
        return None
    try:
        iban.validate(account)
    except ValidationError as error:
        return 'IBAN %r rejected by stdnum.iban: %s' % (account, error)
    return None


# ---- Running ----------------------------------------------------------------

def read_place_codes(data_dir):
    """{(City, ZipCode): IdCode} for France and Italy, where the column exists."""
    codes = {}
    for country, folder in (('FR', 'france'), ('IT', 'italy')):
        path = os.path.join(data_dir, 'addresses', folder, 'places.tsv')
        with open(path, encoding='utf-8', newline='') as places:
            rows = csv.DictReader(places, delimiter='\t', quoting=csv.QUOTE_NONE)
            if 'IdCode' not in (rows.fieldnames or []):
                print('warning: %s has no IdCode column; %s place agreement not checked'
                      % (path, country))
                continue
            codes[country] = {(row['City'], row['ZipCode']): row['IdCode'] for row in rows}
    return codes


def check_record(record, context):
    """The failures of one record, as messages."""
    country = record.get('country_code', '')
    number = record.get('national_id', '')
    check = CHECKS.get(country)
    if check is None:
        return ['unknown country code %r' % country]
    failures = []
    if record.get('national_id_kind') != EXPECTED_KIND[country]:
        failures.append('kind %r, expected %r' % (record.get('national_id_kind'),
                                                  EXPECTED_KIND[country]))
    try:
        check(record, number, context)
    except Failure as failure:
        failures.append(str(failure))
    except (ValueError, KeyError, IndexError) as error:
        failures.append('unreadable: %s: %s' % (type(error).__name__, error))
    bank_failure = check_bank_account(record)
    if bank_failure:
        failures.append(bank_failure)
    return failures


# ---- Numbers that read as another register's --------------------------------

def written_as(number):
    """The number's form: each digit as 9, each letter as A."""
    return re.sub(r'[A-Z]', 'A', re.sub(r'[0-9]', '9', number.upper()))


# Whether a number is one the register's numbers could be, by python-stdnum
# and what the rules above hold for every number of ours: a CPR-nummer passes
# the modulus 11 test, a kennitala's serial starts at 20, a person's TIC
# starts with 0, an EMŠO carries the register 50.
READS_AS = {
    'AT': vnr.is_valid, 'AU': tfn.is_valid, 'BE': nn.is_valid, 'BR': cpf.is_valid,
    'CA': sin.is_valid, 'CH': ch_ssn.is_valid,
    'CY': lambda number: number.startswith('0') and cy_vat.is_valid(number),
    'CZ': rc.is_valid, 'DE': idnr.is_valid,
    'DK': lambda number: cpr.is_valid(number) and cpr.checksum(cpr.compact(number)) == 0,
    'EE': ik.is_valid, 'ES': dni.is_valid, 'FI': hetu.is_valid, 'FR': nir.is_valid,
    'IS': lambda number: kennitala.is_valid(number) and kennitala.compact(number)[6] >= '2',
    'IT': codicefiscale.is_valid, 'NL': bsn.is_valid, 'NO': fodselsnummer.is_valid,
    'NZ': ird.is_valid, 'PL': pesel.is_valid, 'PT': nif.is_valid, 'SE': personnummer.is_valid,
    'SI': lambda number: number[7:9] == '50' and emso.is_valid(number), 'US': us_ssn.is_valid,
    'ZA': za_idnr.is_valid,
}
# Greenland's people are numbered in Denmark's register.
REGISTER = {'GL': 'DK'}


def read_alike(records):
    """Pairs of registers that write their numbers alike and whose numbers
    both read as the other's, as messages. A pair where only one side's
    numbers read as the other's cannot share a number: the other leaves out
    all that would."""
    forms = collections.defaultdict(set)  # form -> registers writing it
    for record in records:
        country = REGISTER.get(record['country_code'], record['country_code'])
        forms[written_as(record['national_id'])].add(country)
    reads = collections.defaultdict(list)  # (register, other) -> its numbers that read as other's
    for record in records:
        country = REGISTER.get(record['country_code'], record['country_code'])
        number = record['national_id']
        for other in forms[written_as(number)] - {country}:
            if other in READS_AS and READS_AS[other](number):
                reads[(country, other)].append(number)
    return ['%s numbers read as %s ones (%s) and %s as %s (%s)' % (
        country, other, ', '.join(numbers[:3]), other, country,
        ', '.join(reads[(other, country)][:3]))
        for (country, other), numbers in sorted(reads.items())
        if country < other and reads.get((other, country))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--synthetic', action='store_true',
                        help='Norway and Finland must use their series for test persons')
    parser.add_argument('--data', metavar='DIR',
                        help="the repository's data/ folder, for French and Italian places")
    parser.add_argument('--expect-countries', metavar='N', type=int, default=0,
                        help='fail unless at least N of the %d countries appear'
                        % len(ALL_COUNTRIES))
    parser.add_argument('--show', metavar='N', type=int, default=10,
                        help='failures to list (default 10)')
    parser.add_argument('--apart', action='store_true',
                        help='no number may pass as one of another register that writes '
                             'its numbers alike (numbers a run of unique ones gives)')
    options = parser.parse_args()

    context = Context(options.synthetic, read_place_codes(options.data) if options.data else {})
    records = collections.Counter()
    failed = collections.Counter()
    failures = []
    read = []
    for line_number, line in enumerate(sys.stdin, 1):
        if not line.strip():
            continue
        try:
            record = json.loads(line)
        except json.JSONDecodeError as error:
            failures.append('line %d: not JSON: %s' % (line_number, error))
            continue
        country = record.get('country_code', '?')
        records[country] += 1
        read.append(record)
        problems = check_record(record, context)
        if problems:
            failed[country] += 1
            failures.append('line %d %s %r (%s, %s): %s' % (
                line_number, country, record.get('national_id'), record.get('birthdate'),
                record.get('gender'), '; '.join(problems)))

    for country in sorted(records):
        skipped = ', '.join('%s: %d' % (what, n) for (c, what), n in
                            sorted(context.skipped.items()) if c == country)
        print('%-3s %6d records %6d failed%s' % (country, records[country], failed[country],
                                                 '   skipped ' + skipped if skipped else ''))
    if options.apart:
        alike = read_alike(read)
        print('%d pairs of registers whose numbers could be the same' % len(alike))
        failures += alike
    present = set(records) & set(ALL_COUNTRIES)
    if len(present) < options.expect_countries:
        failures.append('only %d countries of the expected %d; missing: %s' % (
            len(present), options.expect_countries,
            ' '.join(sorted(set(ALL_COUNTRIES) - present))))
    total = sum(records.values())
    if failures:
        print('FAILED: %d problems in %d records' % (len(failures), total))
        for failure in failures[:options.show]:
            print('  ' + failure)
        return 1
    print('OK: %d records in %d countries' % (total, len(records)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
