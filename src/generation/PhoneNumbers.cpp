/*
 * Converts numbers between national form and E.164 through libphonenumber's shared
 * PhoneNumberUtil, giving an empty string when the input fails.
 */
#include "PhoneNumbers.h"

#include <phonenumbers/phonenumberutil.h>

namespace tavrinel {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

std::string ToE164(const std::string& nationalNumber, const std::string& region) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    // A number that parses but is not valid for this region is rejected as well.
    if (util.Parse(nationalNumber, region, &number) != PhoneNumberUtil::NO_PARSING_ERROR ||
        !util.IsValidNumberForRegion(number, region))
        return {};
    std::string formatted;
    util.Format(number, PhoneNumberUtil::E164, &formatted);
    return formatted;
}

std::string E164ToNational(const std::string& e164) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    // "ZZ" is the unknown region, so the text must carry its own leading plus and country code.
    if (util.Parse(e164, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return {};
    std::string formatted;
    util.Format(number, PhoneNumberUtil::NATIONAL, &formatted);
    return formatted;
}

} // namespace tavrinel
