#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace tavrinel::databuild {

// A real bank of a country and the identifier its accounts carry: the IBAN
// bank code, or the domestic routing, institution, BSB, bank and branch or
// branch code.
struct BankRow {
    QString isoCode; // ISO 3166-1 alpha-2, as in the country's country.tsv
    QString code;
    QString bank;
};

// data/banks.tsv (Country, Code, Bank). Every row's country must be one of
// `isoCodes`, and every one of them must have a bank.
std::vector<BankRow> LoadBanks(const QString& path, const QStringList& isoCodes);

} // namespace tavrinel::databuild
