#include "NameSources.h"

#include "generation/Random.h"
#include "SourceError.h"
#include "TsvReader.h"

#include <QDir>
#include <QFileInfo>
#include <set>
#include <tuple>

namespace tavrinel::databuild {

namespace {

void AppendUnique(QStringList& list, const QString& value) {
    if (!list.contains(value))
        list.append(value);
}

const QString& Pick(const QStringList& values, Random& random) {
    return values[static_cast<qsizetype>(random.Below(static_cast<std::uint64_t>(values.size())))];
}

} // namespace

QString GenderWord(Gender gender) {
    return gender == Gender::Male ? QStringLiteral("male") : QStringLiteral("female");
}

NameCategory LoadNameCategory(const QString& path) {
    NameCategory category;
    category.name = QFileInfo(path).completeBaseName();
    const QStringList header = {"field", "gender", "name"};
    for (const TsvRow& row : ReadTsvWithHeader(path, header)) {
        const QString& field = row.fields[0];
        const QString& gender = row.fields[1];
        const QString& name = row.fields[2];
        const auto fail = [&](const char* why) {
            return SourceError(
                QStringLiteral("%1:%2: %3").arg(path).arg(row.line).arg(QString::fromLatin1(why)));
        };
        if (name.isEmpty())
            throw fail("empty name");
        const bool anyGender = gender == QLatin1String("any");
        if (!anyGender && gender != QLatin1String("male") && gender != QLatin1String("female"))
            throw fail("gender must be male, female or any");
        const int index = gender == QLatin1String("female") ? 1 : 0;
        if (field == QLatin1String("given")) {
            if (anyGender)
                throw fail("a given name belongs to one gender");
            AppendUnique(category.givenNames[index], name);
        } else if (field == QLatin1String("surname")) {
            if (anyGender) {
                AppendUnique(category.surnames[0], name);
                AppendUnique(category.surnames[1], name);
            } else {
                AppendUnique(category.surnames[index], name);
            }
        } else {
            throw fail("field must be given or surname");
        }
    }
    for (const Gender gender : BothGenders) {
        if (category.GivenNames(gender).isEmpty() || category.Surnames(gender).isEmpty())
            throw SourceError(
                QStringLiteral("%1: no %2 given names or surnames").arg(path, GenderWord(gender)));
    }
    return category;
}

std::vector<NameCategory> LoadNameCategories(const QString& directory) {
    std::vector<NameCategory> categories;
    const QDir dir(directory);
    for (const QString& file : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
        categories.push_back(LoadNameCategory(dir.filePath(file)));
    if (categories.empty())
        throw SourceError(QStringLiteral("%1: no name categories").arg(directory));
    return categories;
}

std::vector<NameRow> GenerateNameRows(const NameCategory& category, Gender gender, int count) {
    const QStringList& givenNames = category.GivenNames(gender);
    const QStringList& surnames = category.Surnames(gender);
    const auto possible =
        static_cast<long long>(givenNames.size()) * givenNames.size() * surnames.size();
    if (possible < count * 4LL)
        throw SourceError(QStringLiteral("%1: too few %2 names for %3 distinct rows")
                              .arg(category.name, GenderWord(gender))
                              .arg(count));

    Random random = Random::ForStream(category.name + QLatin1Char('/') + GenderWord(gender));
    std::set<std::tuple<QString, QString, QString>> seen;
    std::vector<NameRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    while (static_cast<int>(rows.size()) < count) {
        const QString& given = Pick(givenNames, random);
        const QString initial = Pick(givenNames, random).left(1);
        const QString& surname = Pick(surnames, random);
        if (seen.emplace(given, initial, surname).second)
            rows.push_back({category.name, GenderWord(gender), given, initial, surname});
    }
    return rows;
}

} // namespace tavrinel::databuild
