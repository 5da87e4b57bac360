/*
 * Romanises text with one ICU transliterator, kept behind a private struct so the header needs no
 * ICU types. Its chain turns any script to Latin, then to ASCII, then to lower case.
 */
#include "Transliteration.h"

#include "store/Errors.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace tavrinel {

struct TAsciiTransliterator::Icu {
    std::unique_ptr<icu::Transliterator> transliterator;
};

TAsciiTransliterator::TAsciiTransliterator() : icu_(std::make_unique<Icu>()) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    icu_->transliterator.reset(icu::Transliterator::createInstance("Any-Latin; Latin-ASCII; Lower",
                                                                   UTRANS_FORWARD, where, status));
    // Throwing on any failure means every constructed object holds a working transliterator.
    if (U_FAILURE(status) || !icu_->transliterator)
        throw TavrinelError(QStringLiteral("ICU cannot romanise names: %1")
                                .arg(QString::fromLatin1(u_errorName(status))));
}

// Defined here, where Icu is complete, because unique_ptr must see the full type to destroy it.
TAsciiTransliterator::~TAsciiTransliterator() = default;

std::string TAsciiTransliterator::ToAsciiWord(const QString& text) const {
    icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()),
                               static_cast<int32_t>(text.size()));
    icu_->transliterator->transliterate(unicode);
    std::string romanised;
    unicode.toUTF8String(romanised);
    std::string word;
    // Spaces, hyphens, apostrophes and any byte left outside ASCII are dropped, so "O'Neil-Smith"
    // gives "oneilsmith" and empty text gives an empty word.
    for (const char c : romanised) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            word += c;
    }
    return word;
}

} // namespace tavrinel
