#pragma once

#include "Weights.h"

#include <QString>
#include <array>
#include <vector>

namespace tavrinel::databuild {

enum class Gender { Male = 0, Female = 1 };
inline constexpr std::array<Gender, 2> BothGenders = {Gender::Male, Gender::Female};
QString GenderWord(Gender gender); // "male" or "female", as stored

// One name category's source: data/names/<Category>.tsv, with the columns
// field (given or surname), gender (male, female, or any for surnames), name
// and weight (the share in percent of people who bear the name). Rows go
// given male, given female, surname any, surname male, surname female, each
// group commonest first.
struct NameCategory {
    QString name;
    std::array<std::vector<WeightedText>, 2> givenNames; // by Gender
    std::array<std::vector<WeightedText>, 2> surnames;   // by Gender, the "any" ones first

    const std::vector<WeightedText>& GivenNames(Gender gender) const {
        return givenNames[static_cast<int>(gender)];
    }
    const std::vector<WeightedText>& Surnames(Gender gender) const {
        return surnames[static_cast<int>(gender)];
    }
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

// `count` distinct name records of one gender, drawn by weight with a seed
// fixed per category and gender: a surname, a given name and a middle initial
// (the initial of a given name of the same gender).
std::vector<NameRow> GenerateNameRows(const NameCategory& category, Gender gender, int count);

} // namespace tavrinel::databuild
