/*
 * Checks and converts national phone numbers through libphonenumber's shared PhoneNumberUtil,
 * accepting Åland's numbers for Finland. ToE164 and IsNumberOfCountry share one parse and test,
 * and E164ToNational reverses ToE164.
 */
#include "PhoneNumbers.h"

#include <phonenumbers/phonenumberutil.h>

namespace tavrinel {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

bool ParseNumberOfCountry(const std::string& nationalNumber, const std::string& region,
                          PhoneNumber& number) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    // `region` tells Parse which country a number without a leading + belongs to, and a parse
    // error rejects the number before any validity test.
    if (util.Parse(nationalNumber, region, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return false;
    if (util.IsValidNumberForRegion(number, region))
        return true;
    // libphonenumber gives Åland a region of its own inside Finland's +358.
    std::string numberRegion;
    util.GetRegionCodeForNumber(number, &numberRegion);
    // Only a request for Finland falls through to Åland: the number must still be valid, and its
    // own region must be AX.
    return region == "FI" && numberRegion == "AX" && util.IsValidNumber(number);
}

} // namespace

bool IsNumberOfCountry(const std::string& nationalNumber, const std::string& region) {
    PhoneNumber number;
    return ParseNumberOfCountry(nationalNumber, region, number);
}

std::string ToE164(const std::string& nationalNumber, const std::string& region) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    if (!ParseNumberOfCountry(nationalNumber, region, number))
        return {};
    std::string formatted;
    util.Format(number, PhoneNumberUtil::E164, &formatted);
    return formatted;
}

std::string E164ToNational(const std::string& e164) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    // "ZZ" is the unknown region, so the text must carry its own + and country code to parse.
    if (util.Parse(e164, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return {};
    std::string formatted;
    util.Format(number, PhoneNumberUtil::NATIONAL, &formatted);
    return formatted;
}

} // namespace tavrinel
