#pragma once

// The names database's tables and columns, as the builder writes them and
// the window and tavrinel-generate read them.
namespace tavrinel {

namespace table {
// What the window reads.
inline constexpr const char* Names = "RNames";
inline constexpr const char* Addresses = "RAddress";
// What the builder derives for tavrinel-generate; the window ignores them.
// Stretches of consecutive rowids, per category and gender and per country.
inline constexpr const char* NameSegments = "RNameRuns";
inline constexpr const char* AddressSegments = "RAddressRuns";
// Every given name and surname in ASCII (Name, Ascii).
inline constexpr const char* Romanised = "RRomanised";
// Every telephone number in E.164 (Country, Telephone, E164).
inline constexpr const char* Telephones = "RTelephone";
// Country, IsoCode and calling code of every country.
inline constexpr const char* Countries = "RCountry";
// Country, City, ZipCode and the IdCode identity numbers carry.
inline constexpr const char* Places = "RPlace";
// IsoCode and Code of real banks.
inline constexpr const char* Banks = "RBank";
} // namespace table

// The columns a record's lines are made of.
namespace column {
inline constexpr const char* Category = "NAME_SET";
inline constexpr const char* Gender = "GENDER";
inline constexpr const char* GivenName = "GivenName";
inline constexpr const char* MiddleInitial = "MiddleInitial";
inline constexpr const char* Surname = "Surname";
inline constexpr const char* Street = "Street";
inline constexpr const char* City = "City";
inline constexpr const char* State = "State";
inline constexpr const char* Postcode = "ZipCode";
inline constexpr const char* Country = "Country";
inline constexpr const char* Telephone = "Telephone";
// The segment tables' own columns.
inline constexpr const char* FirstRowId = "FirstRowId";
inline constexpr const char* Rows = "Rows";
} // namespace column

} // namespace tavrinel
