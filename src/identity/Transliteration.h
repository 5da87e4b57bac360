#pragma once

#include <QString>
#include <memory>
#include <string>

namespace tavrinel {

// Turns a name in any script into lower-case ASCII through ICU's
// romanisation ("Ólöf" -> "olof", "Straße" -> "strasse", "王" -> "wang").
class TAsciiTransliterator {
public:
    TAsciiTransliterator();
    ~TAsciiTransliterator();
    TAsciiTransliterator(const TAsciiTransliterator&) = delete;
    TAsciiTransliterator& operator=(const TAsciiTransliterator&) = delete;

    // The romanised text with only the letters a-z and digits kept, so that
    // the result can stand in an e-mail address or a user name as it is.
    std::string ToAsciiWord(const QString& text) const;

private:
    struct Icu;
    std::unique_ptr<Icu> icu_;
};

} // namespace tavrinel
