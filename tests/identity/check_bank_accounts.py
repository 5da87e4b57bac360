#!/usr/bin/python3
"""Checks the bank accounts of tavrinel-generate records against outside rules.

Reads JSON Lines on standard input (country_code, bank_account,
bank_account_kind; other keys are ignored) and checks every account with
python-stdnum where it knows the country (stdnum.iban with its country
modules, stdnum.cz.bankaccount, stdnum.is_.kennitala, stdnum.us.rtn,
stdnum.nz.bankaccount) and with the published national rules written out
below for the rest. Prints a summary per country and exits non-zero, listing
the first failures, when any account fails.

Run with Debian's /usr/bin/python3 (package python3-stdnum).
"""

import collections
import json
import re
import sys

from stdnum import iban
from stdnum.cz import bankaccount as cz_bankaccount
from stdnum.exceptions import ValidationError
from stdnum.is_ import kennitala
from stdnum.nz import bankaccount as nz_bankaccount
from stdnum.us import rtn

IBAN_COUNTRIES = {
    'AT', 'BE', 'BR', 'CH', 'CY', 'CZ', 'DE', 'DK', 'EE', 'ES', 'FI', 'FR',
    'GB', 'GL', 'HU', 'IS', 'IT', 'NL', 'NO', 'PL', 'PT', 'SE', 'SI', 'TN'}

# Universal branch codes of the South African banks (Banking Association
# South Africa).
ZA_UNIVERSAL_BRANCH_CODES = {
    '632005': 'Absa', '250655': 'FNB', '051001': 'Standard Bank',
    '198765': 'Nedbank', '470010': 'Capitec', '580105': 'Investec',
    '430000': 'African Bank', '678910': 'TymeBank', '679000': 'Discovery Bank'}

# Institution codes of the Banco Central del Uruguay's register of banks.
UY_BANKS = {
    '001': 'BROU', '091': 'Banco Hipotecario', '110': 'Bandes',
    '113': 'Itaú', '128': 'Scotiabank', '137': 'Santander', '153': 'BBVA',
    '157': 'HSBC', '162': 'Heritage'}

# Bank numbers, the first two digits of a BSB, in the APCA's register.
AU_BSB_BANKS = {
    '01': 'ANZ', '03': 'Westpac', '73': 'Westpac', '06': 'Commonwealth Bank',
    '76': 'Commonwealth Bank', '08': 'NAB', '11': 'St.George', '18': 'Macquarie',
    '63': 'Bendigo Bank', '92': 'ING'}

# Institution numbers of Payments Canada's member list.
CA_INSTITUTIONS = {
    '001': 'BMO', '002': 'Scotiabank', '003': 'RBC', '004': 'TD',
    '006': 'National Bank', '010': 'CIBC', '016': 'HSBC', '030': 'CWB',
    '039': 'Laurentian', '614': 'Tangerine', '815': 'Desjardins',
    '828': 'Central 1', '837': 'Meridian'}


class Invalid(Exception):
    pass


def require(condition, why):
    if not condition:
        raise Invalid(why)


def digits(text):
    return [int(c) for c in text]


def mod97(text):
    return int(''.join(str(int(c, 36)) for c in text)) % 97


def weighted(text, weights):
    return sum(d * w for d, w in zip(digits(text), weights))


def cycle(weights, count):
    return [weights[i % len(weights)] for i in range(count)]


# National check digits of the BBAN, from each country's published rules.
# stdnum.iban already runs its own modules for BE, ES and NO.

def check_cz(bban):
    # Czech National Bank decree: prefix-number/bank, each part mod 11.
    prefix, number = bban[4:10], bban[10:]
    cz_bankaccount.validate('%s-%s/%s' % (prefix, number, bban[:4]))


def check_ee(bban):
    # Estonian 7-3-1 method over the domestic number.
    body, check = bban[2:15], int(bban[15])
    total = weighted(body[::-1], cycle([7, 3, 1], len(body)))
    require((10 - total % 10) % 10 == check, 'Estonian 7-3-1 check digit')


def check_fi(bban):
    # Finnish machine form: Luhn over all 14 digits.
    total = 0
    for i, d in enumerate(digits(bban)[::-1]):
        if i % 2:
            d *= 2
            d = d - 9 if d > 9 else d
        total += d
    require(total % 10 == 0, 'Finnish Luhn check digit')


def check_fr(bban):
    # RIB key: 97 - (89 bank + 15 branch + 3 account) mod 97, letters by
    # their place in A-I, J-R, S-Z.
    letters = dict(zip('ABCDEFGHIJKLMNOPQRSTUVWXYZ', '12345678912345678923456789'))
    account = ''.join(letters.get(c, c) for c in bban[10:21])
    key = 97 - (89 * int(bban[0:5]) + 15 * int(bban[5:10]) + 3 * int(account)) % 97
    require(key == int(bban[21:23]), 'French RIB key')


def check_hu(bban):
    # Hungarian account: weights 9, 7, 3, 1 over the bank/branch and over
    # the account, each part a multiple of 10 with its check.
    for part in (bban[0:8], bban[8:24]):
        require(weighted(part, cycle([9, 7, 3, 1], len(part))) % 10 == 0,
                'Hungarian check digit of %s' % part)


def check_is(bban):
    # The last ten digits are the holder's kennitala.
    kennitala.validate(bban[12:])


def check_it(bban):
    # CIN: odd places through the fiscal-code table, even places as digits
    # or letter ranks, sum mod 26 as a letter.
    odd = [1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12,
           14, 16, 10, 22, 25, 24, 23]
    total = 0
    for i, c in enumerate(bban[1:]):
        value = int(c) if c.isdigit() else ord(c) - ord('A')
        total += odd[value] if i % 2 == 0 else value
    require(chr(ord('A') + total % 26) == bban[0], 'Italian CIN')


def check_nl(bban):
    # The eleven test (elfproef) of Dutch account numbers.
    require(weighted(bban[4:], range(10, 0, -1)) % 11 == 0, 'Dutch eleven test')


def check_pl(bban):
    # NBP sort code: weights 3, 9, 7, 1, 3, 9, 7 and a check digit.
    total = weighted(bban[:7], [3, 9, 7, 1, 3, 9, 7])
    require((10 - total % 10) % 10 == int(bban[7]), 'Polish sort code check digit')


def check_pt(bban):
    # NIB: ISO 7064 MOD 97-10 over bank, branch and account.
    require(98 - int(bban[:19]) * 100 % 97 == int(bban[19:]), 'Portuguese NIB check digits')


def check_si(bban):
    # Slovenian account: ISO 7064 MOD 97-10 over the first 13 digits.
    require(98 - int(bban[:13]) * 100 % 97 == int(bban[13:]), 'Slovenian check digits')


def check_tn(bban):
    # Tunisian RIB key: 97 - (number * 100 mod 97).
    require(97 - int(bban[:18]) * 100 % 97 == int(bban[18:]), 'Tunisian RIB key')


NATIONAL_CHECKS = {
    'CZ': check_cz, 'EE': check_ee, 'FI': check_fi, 'FR': check_fr,
    'HU': check_hu, 'IS': check_is, 'IT': check_it, 'NL': check_nl,
    'PL': check_pl, 'PT': check_pt, 'SI': check_si, 'TN': check_tn}


def check_iban(country, number):
    require(number == iban.compact(number), 'IBAN not in its electronic form')
    require(number[:2] == country, 'IBAN of %s' % number[:2])
    iban.validate(number)
    require(mod97(number[4:] + number[:4]) == 1, 'IBAN check digits')
    check = NATIONAL_CHECKS.get(country)
    if check:
        check(number[4:])


def split(pattern, number, form):
    match = re.fullmatch(pattern, number)
    require(match, 'not in the form %s' % form)
    return match.groups()


def check_us(number):
    routing, _account = split(r'(\d{9}) (\d{4,17})', number, 'ROUTING ACCOUNT')
    rtn.validate(routing)


def check_ca(number):
    # Payments Canada: 5-digit transit, 3-digit institution, 7 to 12 digits.
    _transit, institution, _account = split(r'(\d{5})-(\d{3}) (\d{7,12})', number,
                                            'TRANSIT-INSTITUTION ACCOUNT')
    require(institution in CA_INSTITUTIONS, 'unknown institution %s' % institution)


def check_au(number):
    # APCA: a BSB whose first two digits name the bank, an account of up to
    # 9 digits.
    bsb, _account = split(r'(\d{3}-\d{3}) (\d{5,9})', number, 'BSB ACCOUNT')
    require(bsb[:2] in AU_BSB_BANKS, 'BSB %s of no known bank' % bsb)


def check_nz(number):
    split(r'(\d{2})-(\d{4})-(\d{7})-(\d{2,3})', number, 'BB-BBBB-AAAAAAA-SS')
    nz_bankaccount.validate(number)


def check_za(number):
    code, _account = split(r'(\d{6}) (\d{7,11})', number, 'BRANCH ACCOUNT')
    require(code in ZA_UNIVERSAL_BRANCH_CODES, 'not a universal branch code: %s' % code)


def check_uy(number):
    code, _account = split(r'(\d{3}) (\d{6,14})', number, 'BANK ACCOUNT')
    require(code in UY_BANKS, 'not a BCU bank code: %s' % code)


DOMESTIC = {
    'US': ('ABA', check_us), 'CA': ('CPA', check_ca), 'AU': ('BSB', check_au),
    'NZ': ('NZ', check_nz), 'ZA': ('UBC', check_za), 'UY': ('BCU', check_uy)}


def check(country, number, kind):
    if country in IBAN_COUNTRIES:
        require(kind == 'IBAN', 'kind %r, expected IBAN' % kind)
        check_iban(country, number)
    elif country in DOMESTIC:
        expected_kind, check_domestic = DOMESTIC[country]
        require(kind == expected_kind, 'kind %r, expected %s' % (kind, expected_kind))
        check_domestic(number)
    else:
        raise Invalid('no rule for country %r' % country)


def main():
    totals = collections.Counter()
    failed = collections.Counter()
    failures = []
    for line_number, line in enumerate(sys.stdin, 1):
        if not line.strip():
            continue
        try:
            record = json.loads(line)
        except ValueError as error:
            failed['?'] += 1
            totals['?'] += 1
            failures.append(('?', 'line %d: not a JSON record: %s' % (line_number, error)))
            continue
        country = record.get('country_code', '')
        number = record.get('bank_account', '')
        kind = record.get('bank_account_kind', '')
        totals[country] += 1
        try:
            check(country, number, kind)
        except (Invalid, ValidationError) as error:
            failed[country] += 1
            why = str(error) or type(error).__name__
            failures.append((country, 'line %d: %s %s %s: %s'
                             % (line_number, country, kind, number, why)))
    for country in sorted(totals):
        print('%s %6d accounts %6d invalid' % (country, totals[country], failed[country]))
    if not totals:
        print('no records on standard input')
        return 1
    if failures:
        print('%d of %d accounts invalid; the first ones of each country:'
              % (len(failures), sum(totals.values())))
        shown = collections.Counter()
        for country, failure in failures:
            shown[country] += 1
            if shown[country] <= 3:
                print('  ' + failure)
        return 1
    print('all %d accounts valid' % sum(totals.values()))
    return 0


if __name__ == '__main__':
    sys.exit(main())
