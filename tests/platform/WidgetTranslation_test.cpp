#include "KolvarTest.h"

#include "Translate.h"
#include "WidgetTranslation.h"

#include <QComboBox>

using namespace timing;

namespace {

const QStringList Entradas{QStringLiteral("Núm. Vueltas"), QStringLiteral("Mejor tiempo")};

// The width a combo box of the entries asks for when it is made in `idioma`.
int AnchoNuevo(const QString &idioma)
{
    platform::SetLanguage(idioma);
    QComboBox combo;
    EntradasTraducibles(&combo, Entradas);
    combo.show();
    return combo.sizeHint().width();
}

// A combo box of translatable entries laid out in one language and switched to another asks for the room of the
// new entries, as one made in that language does.
TEST(TranslatableEntries, AComboBoxFitsItsEntriesAfterALanguageSwitch)
{
    for (const auto &[primero, segundo] : {std::pair{QStringLiteral("en_US"), QStringLiteral("es")},
                                          std::pair{QStringLiteral("es"), QStringLiteral("en_US")}}) {
        const int esperado = AnchoNuevo(segundo);
        ASSERT_TRUE(platform::SetLanguage(primero));
        QComboBox combo;
        EntradasTraducibles(&combo, Entradas);
        combo.show();
        EXPECT_GT(combo.sizeHint().width(), 0);  // laid out in the first language
        ASSERT_TRUE(platform::SetLanguage(segundo));
        Retraducir(&combo);
        EXPECT_EQ(combo.sizeHint().width(), esperado) << primero.toStdString() << " then " << segundo.toStdString();
    }
    platform::SetLanguage(QStringLiteral("es"));
}

}  // namespace
