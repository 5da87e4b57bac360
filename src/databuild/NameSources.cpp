#include "NameSources.h"

#include "SourceError.h"
#include "TsvReader.h"
#include "generation/Random.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <set>
#include <stdexcept>
#include <tuple>

namespace tavrinel::databuild {

namespace {

// The groups of a name source, in the order the file lists them.
const QStringList GroupOrder = {"given male", "given female", "surname any", "surname male",
                                "surname female"};

// How often a row keeps its surname (and then its given name) while looking
// for a combination not yet taken, before it gives the surname up.
constexpr int TriesPerSurname = 20;
constexpr int TriesPerGivenName = 20;
// Draws allowed per row before the sources count as too small.
constexpr long long DrawsPerRow = 2000;

class NameFileReader {
public:
    explicit NameFileReader(const QString& path) : path_(path), order_(path) {
        category_.name = QFileInfo(path).completeBaseName();
    }

    NameCategory Read() {
        const QStringList header = {"field", "gender", "name", "weight"};
        for (const TsvRow& row : ReadTsvWithHeader(path_, header))
            ReadRow(row);
        for (const Gender gender : BothGenders) {
            if (category_.GivenNames(gender).empty() || category_.Surnames(gender).empty())
                throw SourceError(QStringLiteral("%1: no %2 given names or surnames")
                                      .arg(path_, GenderWord(gender)));
        }
        return std::move(category_);
    }

private:
    SourceError Fail(const TsvRow& row, const QString& why) const {
        return SourceError(QStringLiteral("%1:%2: %3").arg(path_).arg(row.line).arg(why));
    }

    void ReadRow(const TsvRow& row) {
        const QString& field = row.fields[0];
        const QString& gender = row.fields[1];
        const QString& name = row.fields[2];
        if (name.isEmpty())
            throw Fail(row, QStringLiteral("empty name"));
        const bool anyGender = gender == QLatin1String("any");
        if (!anyGender && gender != QLatin1String("male") && gender != QLatin1String("female"))
            throw Fail(row, QStringLiteral("gender must be male, female or any"));
        const bool given = field == QLatin1String("given");
        if (!given && field != QLatin1String("surname"))
            throw Fail(row, QStringLiteral("field must be given or surname"));
        if (given && anyGender)
            throw Fail(row, QStringLiteral("a given name belongs to one gender"));

        EnterGroup(row, field + QLatin1Char(' ') + gender);
        const WeightedText entry{name, ReadWeight(row.fields[3], path_, row.line)};
        order_.Check(entry.weight, row.fields[3], row.line);
        auto& lists = given ? category_.givenNames : category_.surnames;
        for (const Gender each : BothGenders) {
            if (anyGender || gender == GenderWord(each))
                Add(row, lists[static_cast<int>(each)], entry);
        }
    }

    void EnterGroup(const TsvRow& row, const QString& group) {
        const qsizetype rank = GroupOrder.indexOf(group);
        if (rank < group_)
            throw Fail(row,
                       QStringLiteral("\"%1\" after \"%2\": the rows go %3")
                           .arg(group, GroupOrder[group_], GroupOrder.join(QLatin1String(", "))));
        if (rank > group_)
            order_.Restart();
        group_ = rank;
    }

    void Add(const TsvRow& row, std::vector<WeightedText>& list, const WeightedText& entry) {
        for (const WeightedText& listed : list) {
            if (listed.text == entry.text)
                throw Fail(row, QStringLiteral("\"%1\" is listed twice").arg(entry.text));
        }
        list.push_back(entry);
    }

    QString path_;
    CommonestFirst order_;
    NameCategory category_;
    qsizetype group_ = 0;
};

QString Initial(const QString& name) {
    return name.left(1);
}

long long DistinctInitials(const std::vector<WeightedText>& givenNames) {
    QSet<QString> initials;
    for (const WeightedText& given : givenNames)
        initials.insert(Initial(given.text));
    return initials.size();
}

// Draws distinct rows by weight: the surnames apportioned by their weights,
// then for each a given name and an initial drawn by weight. A combination
// already taken is drawn again from the inside out: a new initial, then a new
// given name, and only then, should the surname's combinations run out, a
// stand-in surname.
class NameRowDrawer {
public:
    NameRowDrawer(const NameCategory& category, Gender gender, int count)
        : category_(category), gender_(gender), count_(count),
          givenNames_(category.GivenNames(gender)), surnames_(category.Surnames(gender)),
          pickGiven_(WeightsOf(givenNames_)), pickSurname_(WeightsOf(surnames_)),
          random_(Random::ForStream(category.name + QLatin1Char('/') + GenderWord(gender))) {}

    std::vector<NameRow> Draw() {
        const long long possible = static_cast<long long>(givenNames_.size()) *
                                   DistinctInitials(givenNames_) *
                                   static_cast<long long>(surnames_.size());
        if (possible < count_)
            throw TooFew();
        rows_.reserve(static_cast<std::size_t>(count_));
        for (const std::size_t surname : Apportion(WeightsOf(surnames_), count_, random_))
            AddRowWith(surnames_[surname].text);
        // Stand-ins for the surnames whose combinations ran out.
        while (static_cast<int>(rows_.size()) < count_)
            AddRowWith(surnames_[pickSurname_.Pick(random_)].text);
        return std::move(rows_);
    }

private:
    SourceError TooFew() const {
        return SourceError(QStringLiteral("%1: too few %2 names for %3 distinct rows")
                               .arg(category_.name, GenderWord(gender_))
                               .arg(count_));
    }

    void AddRowWith(const QString& surname) {
        for (int i = 0; i < TriesPerSurname; ++i) {
            if (AddRowWith(surname, givenNames_[pickGiven_.Pick(random_)].text))
                return;
        }
    }

    bool AddRowWith(const QString& surname, const QString& given) {
        for (int i = 0; i < TriesPerGivenName; ++i) {
            if (++draws_ > count_ * DrawsPerRow)
                throw TooFew();
            const QString initial = Initial(givenNames_[pickGiven_.Pick(random_)].text);
            if (taken_.emplace(given, initial, surname).second) {
                rows_.push_back({category_.name, GenderWord(gender_), given, initial, surname});
                return true;
            }
        }
        return false;
    }

    const NameCategory& category_;
    Gender gender_;
    int count_;
    const std::vector<WeightedText>& givenNames_;
    const std::vector<WeightedText>& surnames_;
    WeightedPicker pickGiven_;
    WeightedPicker pickSurname_;
    Random random_;
    std::set<std::tuple<QString, QString, QString>> taken_;
    std::vector<NameRow> rows_;
    long long draws_ = 0;
};

} // namespace

QString GenderWord(Gender gender) {
    return gender == Gender::Male ? QStringLiteral("male") : QStringLiteral("female");
}

NameCategory LoadNameCategory(const QString& path) {
    return NameFileReader(path).Read();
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
    try {
        return NameRowDrawer(category, gender, count).Draw();
    } catch (const std::invalid_argument& weights) {
        throw SourceError(QStringLiteral("%1: %2").arg(category.name, weights.what()));
    }
}

} // namespace tavrinel::databuild
