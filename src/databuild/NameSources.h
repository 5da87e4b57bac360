#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace tavrinel::databuild {

enum class Gender { Male = 0, Female = 1 };
inline constexpr std::array<Gender, 2> BothGenders = {Gender::Male, Gender::Female};
QString GenderWord(Gender gender); // "male" or "female", as stored

// One name category's source: data/names/<Category>.tsv, with the columns
// field (given or surname), gender (male, female, or any for surnames) and name.
struct NameCategory {
    QString name;
    std::array<QStringList, 2> givenNames; // by Gender
    std::array<QStringList, 2> surnames;   // by Gender, the "any" ones included

    const QStringList& GivenNames(Gender gender) const {
        return givenNames[static_cast<int>(gender)];
    }
    const QStringList& Surnames(Gender gender) const { return surnames[static_cast<int>(gender)]; }
};

NameCategory LoadNameCategory(const QString& path);
// Every *.tsv of `directory`, ordered by category name.
std::vector<NameCategory> LoadNameCategories(const QString& directory);

struct NameRow {
    QString nameSet;
    QString gender;
    QString givenName;
    QString middleInitial;
    QString surname;

    bool operator==(const NameRow&) const = default;
};

// `count` distinct name records of one gender: a given name, a middle initial
// (the initial of another given name of the category) and a surname, drawn at
// random with a seed fixed per category and gender.
std::vector<NameRow> GenerateNameRows(const NameCategory& category, Gender gender, int count);

} // namespace tavrinel::databuild
