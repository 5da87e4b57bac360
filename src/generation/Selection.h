#pragma once

#include <QString>
#include <QStringList>

namespace tavrinel {

// The values are the item indexes of the window's drop-down lists.
enum class TNameFormat { FirstName = 0, LastName = 1, FirstAndLast = 2, FirstInitialLast = 3 };
enum class TGender { Male = 0, Female = 1, Either = 2 };
enum class TCategoryMode { All, Specific };
enum class TInformationKind { AddressAndTelephone = 0, Address = 1, Telephone = 2 };

// The user's choices as one generation pass reads them.
struct TSelection {
    TNameFormat nameFormat = TNameFormat::FirstAndLast;
    TGender gender = TGender::Male;
    TCategoryMode categoryMode = TCategoryMode::All;
    // Captions of the checked categories, in the order the grid is visited.
    QStringList categories;
    bool includeInformation = false;
    // 0 is "Random country"; otherwise `country` is the chosen item's text.
    int countryIndex = 0;
    QString country;
    TInformationKind informationKind = TInformationKind::AddressAndTelephone;
};

} // namespace tavrinel
