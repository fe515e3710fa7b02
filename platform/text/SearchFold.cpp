#include "SearchFold.h"

namespace platform {

namespace {

// Latin letters without a decomposition, with the letters a collator reads them as.
struct LetraPropia {
    char16_t letra;
    const char16_t *base;
};

constexpr LetraPropia kLetrasPropias[] = {
    {u'Æ', u"ae"}, {u'æ', u"ae"}, {u'Ð', u"d"},  {u'ð', u"d"},  {u'Ø', u"o"},  {u'ø', u"o"},  {u'Þ', u"th"},
    {u'þ', u"th"}, {u'ß', u"ss"}, {u'ẞ', u"ss"}, {u'Đ', u"d"},  {u'đ', u"d"},  {u'Ħ', u"h"},  {u'ħ', u"h"},
    {u'ı', u"i"},  {u'ĸ', u"k"},  {u'Ł', u"l"},  {u'ł', u"l"},  {u'Ŋ', u"n"},  {u'ŋ', u"n"},  {u'Œ', u"oe"},
    {u'œ', u"oe"}, {u'Ŧ', u"t"},  {u'ŧ', u"t"},  {u'ƀ', u"b"},  {u'Ƀ', u"b"},  {u'Ɓ', u"b"},  {u'ɓ', u"b"},
    {u'Ƈ', u"c"},  {u'ƈ', u"c"},  {u'Ɖ', u"d"},  {u'ɖ', u"d"},  {u'Ɗ', u"d"},  {u'ɗ', u"d"},  {u'Ǝ', u"e"},
    {u'ǝ', u"e"},  {u'Ə', u"e"},  {u'ə', u"e"},  {u'Ɛ', u"e"},  {u'ɛ', u"e"},  {u'Ƒ', u"f"},  {u'ƒ', u"f"},
    {u'Ɠ', u"g"},  {u'ɠ', u"g"},  {u'Ǥ', u"g"},  {u'ǥ', u"g"},  {u'Ɨ', u"i"},  {u'ɨ', u"i"},  {u'Ƙ', u"k"},
    {u'ƙ', u"k"},  {u'ƚ', u"l"},  {u'Ƚ', u"l"},  {u'Ɲ', u"n"},  {u'ɲ', u"n"},  {u'ƞ', u"n"},  {u'Ƞ', u"n"},
    {u'Ɔ', u"o"},  {u'ɔ', u"o"},  {u'Ɵ', u"o"},  {u'ɵ', u"o"},  {u'Ƥ', u"p"},  {u'ƥ', u"p"},  {u'Ʀ', u"r"},
    {u'Ɍ', u"r"},  {u'ɍ', u"r"},  {u'Ƭ', u"t"},  {u'ƭ', u"t"},  {u'Ʈ', u"t"},  {u'ʈ', u"t"},  {u'Ⱦ', u"t"},
    {u'Ʋ', u"v"},  {u'ʋ', u"v"},  {u'Ƴ', u"y"},  {u'ƴ', u"y"},  {u'Ɏ', u"y"},  {u'ɏ', u"y"},  {u'Ƶ', u"z"},
    {u'ƶ', u"z"},  {u'Ȥ', u"z"},  {u'ȥ', u"z"},  {u'Ɉ', u"j"},  {u'ɉ', u"j"},  {u'Ȼ', u"c"},  {u'ȼ', u"c"},
    {u'Ɇ', u"e"},  {u'ɇ', u"e"},  {u'Ꝁ', u"k"},  {u'ꝁ', u"k"},
};

const char16_t *BasePropia(QChar c)
{
    for (const LetraPropia &l : kLetrasPropias)
        if (l.letra == c.unicode())
            return l.base;
    return nullptr;
}

}  // namespace

QString FoldForSearch(const QString &texto)
{
    // The compatibility decomposition splits letters from their marks and ligatures (ĳ, ǆ, ﬁ) into their letters.
    const QString descompuesto = texto.normalized(QString::NormalizationForm_KD);
    QString plegado;
    plegado.reserve(descompuesto.size());
    bool trasLatina = false;
    for (const QChar c : descompuesto) {
        const QChar::Category categoria = c.category();
        if (categoria == QChar::Mark_NonSpacing || categoria == QChar::Mark_SpacingCombining ||
            categoria == QChar::Mark_Enclosing) {
            // Only a Latin letter loses its marks: in other scripts a mark can make another letter (й, ё). Ñ stays
            // a letter of its own, as the Spanish alphabet has it.
            const bool enye = c.unicode() == 0x0303 && !plegado.isEmpty() && plegado.back().toLower() == u'n';
            if (!trasLatina || enye)
                plegado += c;
            continue;
        }
        trasLatina = c.script() == QChar::Script_Latin;
        if (const char16_t *base = BasePropia(c))
            plegado += QStringView(base);
        else
            plegado += c;
    }
    return plegado.normalized(QString::NormalizationForm_C).toCaseFolded();
}

}  // namespace platform
