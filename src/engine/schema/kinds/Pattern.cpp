// pattern: text with holes for the row's number and random digits and letters.

#include "Draws.h"
#include "Kind.h"
#include "engine/schema/SchemaReader.h"

#include <algorithm>

namespace tavrinel::engine {

namespace {

// This text is appended to every pattern error, so each message shows the accepted holes.
const std::string Holes = "holes are {sequence}, {sequence:06}, {digits:4} and "
                          "{letters:2}; {{ and }} stand for braces";

// Parses what lies between the braces: the name before the colon and the width after it. For
// example, "digits:4" gives Digits of width 4.
TPatternPiece Hole(const TSchemaReader& reader, const YAML::Node& node, const std::string& hole) {
    const std::size_t colon = hole.find(':');
    const std::string name = hole.substr(0, colon);
    const std::string width = colon == std::string::npos ? "" : hole.substr(colon + 1);
    TPatternPiece piece;
    if (name == "sequence")
        piece.kind = TPatternPiece::TKind::Sequence;
    else if (name == "digits")
        piece.kind = TPatternPiece::TKind::Digits;
    else if (name == "letters")
        piece.kind = TPatternPiece::TKind::Letters;
    else
        reader.Fail(node, "unknown hole {" + hole + "}; " + Holes);
    const std::optional<std::int64_t> count = WholeOf(width);
    // Only {sequence} may omit its width, and it then gets 1. Any other hole, or a width that is
    // not a whole number from 1 to 18, fails the read.
    if (colon == std::string::npos && piece.kind == TPatternPiece::TKind::Sequence)
        piece.width = 1;
    else if (count && *count >= 1 && *count <= 18)
        piece.width = static_cast<int>(*count);
    else
        reader.Fail(node, "{" + hole + "} needs a width from 1 to 18; " + Holes);
    return piece;
}

// With the row's number in it, no two rows are alike.
bool HasSequence(const TSchemaColumn& column) {
    // Both UniqueRefusal and Distinct depend on this test.
    for (const TPatternPiece& piece : column.pattern)
        if (piece.kind == TPatternPiece::TKind::Sequence)
            return true;
    return false;
}

class TPatternKind final : public TColumnKind {
public:
    void Read(const TSchemaReader& reader, const YAML::Node& value,
              TSchemaColumn& column) const override {
        const std::string text = reader.Scalar(value, "pattern");
        std::vector<TPatternPiece>& pieces = column.pattern;
        // Consecutive literal characters are merged into one Text piece, so "AB-" stays a single
        // piece.
        const auto appendText = [&](char c) {
            if (pieces.empty() || pieces.back().kind != TPatternPiece::TKind::Text)
                pieces.push_back({});
            pieces.back().text += c;
        };
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A doubled brace writes one brace and skips the second with i++. This test runs
            // before the lone-} check, so "}}" is not taken as an unmatched brace.
            if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() &&
                text[i + 1] == text[i]) {
                appendText(text[i++]);
                continue;
            }
            if (text[i] == '}')
                reader.Fail(value, "a } without its {; " + Holes);
            if (text[i] != '{') {
                appendText(text[i]);
                continue;
            }
            // The hole runs to the first } after the {, so "{a{b}" yields the hole "a{b", which
            // Hole rejects as unknown.
            const std::size_t close = text.find('}', i);
            if (close == std::string::npos)
                reader.Fail(value, "a { without its }; " + Holes);
            pieces.push_back(Hole(reader, value, text.substr(i + 1, close - i - 1)));
            // Setting i to the closing brace lets the loop's ++ resume just past it.
            i = close;
        }
    }
    std::optional<std::string> UniqueRefusal(const TSchema&,
                                             const TSchemaColumn& column) const override {
        // Only a {sequence} hole makes rows differ, so unique: true is refused without one.
        if (!HasSequence(column))
            return "unique: true on a pattern needs a {sequence} hole";
        return std::nullopt;
    }
    bool Distinct(const TSchemaColumn& column) const override { return HasSequence(column); }

    void SqlType(const TSchemaColumn&, TTableColumn& sql) const override {
        sql.type = TColumnType::Text;
    }
    std::optional<TTextBound> TextBound(const TSchemaColumn& column,
                                        std::uint64_t rows) const override {
        // Sums a bound for every piece: literal text by its own bound, and each hole by its width.
        TTextBound bound;
        for (const TPatternPiece& piece : column.pattern) {
            if (piece.kind == TPatternPiece::TKind::Text) {
                bound = bound + TTextBound::Of(piece.text);
                continue;
            }
            // Digits and letters are ASCII; the row's number may pass its width.
            std::size_t width = static_cast<std::size_t>(piece.width);
            if (piece.kind == TPatternPiece::TKind::Sequence)
                width = std::max(width, std::to_string(rows).size());
            bound = bound + TTextBound{width, width, width};
        }
        return bound;
    }
    bool Cell(const TCell& cell, std::string& out) const override {
        Random& random = cell.Draws();
        for (const TPatternPiece& piece : cell.Column().pattern) {
            switch (piece.kind) {
            case TPatternPiece::TKind::Text:
                out += piece.text;
                break;
            case TPatternPiece::TKind::Sequence:
                // Numbering starts at 1, so row 0 is written as 1, padded to the hole's width.
                AppendPadded(out, cell.Row() + 1, piece.width);
                break;
            case TPatternPiece::TKind::Digits:
                for (int i = 0; i < piece.width; ++i)
                    out += static_cast<char>('0' + random.Below(10));
                break;
            case TPatternPiece::TKind::Letters:
                for (int i = 0; i < piece.width; ++i)
                    out += static_cast<char>('A' + random.Below(26));
                break;
            }
        }
        // A pattern cell is never null.
        return true;
    }
};

} // namespace

const TColumnKind& PatternKind() {
    static const TPatternKind kind;
    return kind;
}

} // namespace tavrinel::engine
