#include "boxinputfilter.h"

#include <QLineEdit>

#include <optional>

namespace {

// The character a box holds for `character`, or none.
std::optional<char32_t> entered(char32_t character)
{
    switch (QChar::category(character)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
        return std::nullopt;
    default:
        break;
    }
    switch (character) {
    case U'\u00A0': // no-break space
    case U'\u2007': // figure space
    case U'\u202F': // narrow no-break space
    case U'\u3000': // ideographic space
        return U' ';
    case U'\u2212': // minus sign
        return U'-';
    case U'\uFF0B':
        return U'+';
    case U'\uFF0D':
        return U'-';
    case U'\uFF0E':
        return U'.';
    default:
        break;
    }
    if (character >= U'\uFF10' && character <= U'\uFF19')
        return U'0' + (character - U'\uFF10');
    return character;
}

// `text` as a box takes it in; `position`, a place in `text`, moves with it.
QString boxText(const QString &text, int &position)
{
    QString kept;
    kept.reserve(text.size());
    int keptPosition = -1;
    for (qsizetype index = 0; index < text.size();) {
        if (keptPosition < 0 && index >= position)
            keptPosition = int(kept.size());
        char32_t character = text[index].unicode();
        qsizetype length = 1;
        if (text[index].isHighSurrogate() && index + 1 < text.size()
            && text[index + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[index], text[index + 1]);
            length = 2;
        }
        if (const std::optional<char32_t> shown = entered(character))
            kept += QString::fromUcs4(&*shown, 1);
        index += length;
    }
    position = keptPosition < 0 ? int(kept.size()) : keptPosition;
    return kept;
}

} // namespace

void BoxInputFilter::applyTo(QLineEdit *box)
{
    box->setValidator(new BoxInputFilter(box));
}

// Every text is acceptable once cleaned: the rules read whatever the box holds.
QValidator::State BoxInputFilter::validate(QString &input, int &position) const
{
    input = boxText(input, position);
    return Acceptable;
}
