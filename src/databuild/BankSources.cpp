#include "BankSources.h"

#include "SourceError.h"
#include "TsvReader.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace tavrinel::databuild {

namespace {

// Capital letters, digits and the hyphens of "062-000" or "12-3140".
bool IsBankCode(const QString& code) {
    static const QRegularExpression Pattern(QStringLiteral("^[0-9A-Z]+(-[0-9A-Z]+)*$"));
    return Pattern.match(code).hasMatch();
}

BankRow ReadBank(const QString& path, const TsvRow& row, const QStringList& isoCodes) {
    const BankRow bank{row.fields[0], row.fields[1], row.fields[2].trimmed()};
    const auto fail = [&](const QString& why) {
        return SourceError(QStringLiteral("%1:%2: %3").arg(path).arg(row.line).arg(why));
    };
    if (!isoCodes.contains(bank.isoCode))
        throw fail(QStringLiteral("\"%1\" is not the ISO code of a country under addresses/")
                       .arg(bank.isoCode));
    if (!IsBankCode(bank.code))
        throw fail(
            QStringLiteral("bank code \"%1\" is not digits and capital letters").arg(bank.code));
    if (bank.bank.isEmpty())
        throw fail(QStringLiteral("the bank has no name"));
    return bank;
}

} // namespace

std::vector<BankRow> LoadBanks(const QString& path, const QStringList& isoCodes) {
    std::vector<BankRow> banks;
    QSet<QString> seen;
    for (const TsvRow& row : ReadTsvWithHeader(path, {"Country", "Code", "Bank"})) {
        banks.push_back(ReadBank(path, row, isoCodes));
        const QString key = banks.back().isoCode + ' ' + banks.back().code;
        if (seen.contains(key))
            throw SourceError(QStringLiteral("%1:%2: bank code \"%3\" of %4 is listed twice")
                                  .arg(path)
                                  .arg(row.line)
                                  .arg(banks.back().code, banks.back().isoCode));
        seen.insert(key);
    }
    for (const QString& isoCode : isoCodes) {
        if (std::none_of(banks.begin(), banks.end(),
                         [&](const BankRow& bank) { return bank.isoCode == isoCode; }))
            throw SourceError(QStringLiteral("%1: no banks for %2").arg(path, isoCode));
    }
    return banks;
}

} // namespace tavrinel::databuild
