"""Makes a small names database whose names and streets hold what breaks naive
SQL quoting, from a few rows of the bundled database (so that genders,
countries and telephone numbers stay ones the program knows).

    make-fixture.py BUNDLED.sqlite FIXTURE.sqlite
"""
import sqlite3
import sys

NASTY = [
    "O'Brien",
    "''",
    'say "hi"',
    "C:\\temp\\new",
    "ends with \\",
    "\\'",
    "100% _under_",
    "a; DROP TABLE people; --",
    "x -- y",
    "/* open",
    "*/ close",
    "tab\there",
    "line\nbreak",
    "crlf\r\nline",
    "line\n\\q",
    "line\n.quit",
    "line\nGO",
    "$(name) :name",
    "emoji \U0001F600 family \U0001F469\u200D\U0001F467",
    "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645",
]

SCHEMA = """
CREATE TABLE RNames(NAME_SET TEXT NOT NULL, GENDER TEXT NOT NULL, GivenName TEXT NOT NULL,
    MiddleInitial TEXT NOT NULL, Surname TEXT NOT NULL);
CREATE TABLE RAddress(Country TEXT NOT NULL, Street TEXT NOT NULL, City TEXT NOT NULL,
    State TEXT NOT NULL, ZipCode TEXT NOT NULL, Telephone TEXT NOT NULL);
CREATE TABLE RCountry(Country TEXT NOT NULL PRIMARY KEY, IsoCode TEXT NOT NULL,
    CallingCode TEXT NOT NULL);
CREATE TABLE RPlace(Country TEXT NOT NULL, City TEXT NOT NULL, ZipCode TEXT NOT NULL,
    IdCode TEXT NOT NULL);
CREATE TABLE RBank(IsoCode TEXT NOT NULL, Code TEXT NOT NULL, Bank TEXT NOT NULL);
"""


def main():
    bundled = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
    fixture = sqlite3.connect(sys.argv[2])
    fixture.executescript(SCHEMA)
    fixture.executemany("INSERT INTO RCountry VALUES (?, ?, ?)",
                        bundled.execute("SELECT * FROM RCountry"))
    fixture.executemany("INSERT INTO RBank VALUES (?, ?, ?)",
                        bundled.execute("SELECT IsoCode, Code, Bank FROM RBank"))
    # Identity numbers that carry a place take a real one of the country.
    place_codes = dict(bundled.execute("SELECT Country, MIN(IdCode) FROM RPlace GROUP BY Country"))
    names = bundled.execute("SELECT NAME_SET, GENDER FROM RNames GROUP BY NAME_SET, GENDER "
                            f"LIMIT {len(NASTY)}").fetchall()
    addresses = bundled.execute("SELECT Country, State, ZipCode, Telephone FROM RAddress "
                                f"GROUP BY Country LIMIT {len(NASTY)}").fetchall()
    for i, nasty in enumerate(NASTY):
        name_set, gender = names[i % len(names)]
        other = NASTY[(i + 1) % len(NASTY)]
        fixture.execute("INSERT INTO RNames VALUES (?, ?, ?, ?, ?)",
                        (name_set, gender, nasty, "Q", other))
        country, state, zip_code, telephone = addresses[i % len(addresses)]
        fixture.execute("INSERT INTO RAddress VALUES (?, ?, ?, ?, ?, ?)",
                        (country, nasty, other, state, zip_code, telephone))
        if country in place_codes:
            fixture.execute("INSERT OR IGNORE INTO RPlace VALUES (?, ?, ?, ?)",
                            (country, other, zip_code, place_codes[country]))
    fixture.commit()


if __name__ == "__main__":
    main()
