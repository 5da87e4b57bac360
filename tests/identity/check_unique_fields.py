#!/usr/bin/python3
"""Reads JSON Lines of tavrinel-generate on standard input and fails when a
value repeats in any of the named fields. Every Nth record is copied to
--sample, for the number checks that are slower than this one."""

import argparse
import json
import sys

parser = argparse.ArgumentParser()
parser.add_argument('--fields', required=True, help='comma list of JSON keys')
parser.add_argument('--expect', type=int, required=True, help='records expected')
parser.add_argument('--sample', required=True, help='file the sample is appended to')
parser.add_argument('--every', type=int, default=40)
arguments = parser.parse_args()

fields = arguments.fields.split(',')
seen = {field: set() for field in fields}
repeats = []
count = 0
with open(arguments.sample, 'a', encoding='utf-8') as sample:
    for line in sys.stdin:
        record = json.loads(line)
        for field in fields:
            value = record[field]
            if value in seen[field]:
                repeats.append('%s %r' % (field, value))
            seen[field].add(value)
        if count % arguments.every == 0:
            sample.write(line)
        count += 1

if count != arguments.expect:
    sys.exit('%d records, not %d' % (count, arguments.expect))
if repeats:
    sys.exit('%d repeated values, the first: %s' % (len(repeats), '; '.join(repeats[:5])))
print('%d records, no value repeated in %s' % (count, ', '.join(fields)))
