/*
 * Keeps the interface languages, found by code, and the speech vocabularies, found by name, and
 * moves both between memory and ini files. A table pairs each ini key with a member of
 * TTTSlanguage, and reading, writing and loading all walk that table. The vocabularies are held by
 * pointer, so one handed out by Buscar stays valid while the list grows, but not after Cargar or
 * Clear. Editing goes through a copy: Copia gives it, and TomarPalabras writes the words back into
 * the existing objects.
 */
#include "uIdiomas.h"

#include "IniFile.h"
#include "Translate.h"

#include <QHash>

namespace timing {

namespace {

const QString kSeccionIdiomas = QStringLiteral("IDIOMAS");

// The twelve words in the order the file is written.
struct Palabra {
    const char *clave;
    // A pointer to member lets one loop reach each word of whichever object it is applied to.
    QString TTTSlanguage::*campo;
};
// A word added to TTTSlanguage needs a row here, or it is neither read nor written.
const Palabra kPalabras[] = {
    {"vuelta", &TTTSlanguage::vuelta},   {"vueltas", &TTTSlanguage::vueltas},
    {"hora", &TTTSlanguage::hora},       {"horas", &TTTSlanguage::horas},
    {"minuto", &TTTSlanguage::minuto},   {"minutos", &TTTSlanguage::minutos},
    {"segundo", &TTTSlanguage::segundo}, {"segundos", &TTTSlanguage::segundos},
    {"MejorTiempo", &TTTSlanguage::MejorTiempo}, {"en", &TTTSlanguage::en},
    {"posicion", &TTTSlanguage::posicion}, {"coche", &TTTSlanguage::coche},
};

}  // namespace

void TListaIdiomas::AgregarIncorporados()
{
    // Each pair holds the code first and the name second, while AgregarIdioma takes the name
    // first; hence the swapped indexes below.
    static const char *const kIncorporados[][2] = {
        {"es", "Español"},       {"en_US", "English (United States)"}, {"ja_JP", "Japanese"},
        {"zh_CN", "Chinese"},    {"cs_CZ", "Czech"},                   {"de_DE", "Deutsch"},
        {"fr_FR", "Français"},   {"id_ID", "Indonesian"},              {"it_IT", "Italiano"},
        {"nl_NL", "Nederlands"}, {"pt_PT", "Portugues"},               {"sv_SE", "Swedish"},
    };
    for (const auto &i : kIncorporados)
        AgregarIdioma(QString::fromUtf8(i[1]), QString::fromUtf8(i[0]));
}

void TListaIdiomas::Cargar(const platform::IniFile &ini)
{
    idiomas_.clear();
    // The built-in languages go in first and so win over the settings: an entry with the code
    // "EN_us" is dropped, since "en_US" is already there.
    AgregarIncorporados();
    for (const QString &nombre : ini.readSection(kSeccionIdiomas))
        AgregarIdioma(nombre, ini.readString(kSeccionIdiomas, nombre));
}

void TListaIdiomas::AgregarIdioma(const QString &nombre, const QString &codigo)
{
    if (!BuscarIdioma(codigo))
        idiomas_.push_back({nombre, codigo});
}

const TDefinicionIdioma *TListaIdiomas::BuscarIdioma(const QString &codigo) const
{
    // The result points into the vector itself, so adding a language or loading again can
    // invalidate it.
    for (const auto &i : idiomas_)
        if (i.Codigo.compare(codigo, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

void TTTSlanguage::Leer(const platform::IniFile &ini, const QString &seccion)
{
    Nombre = seccion;
    for (const Palabra &p : kPalabras)
        this->*p.campo = ini.readString(seccion, QString::fromLatin1(p.clave));
}

void TTTSlanguage::Grabar(platform::IniFile &ini) const
{
    // The section is the current Nombre: after a change of name the words go to a new section.
    for (const Palabra &p : kPalabras)
        ini.writeString(Nombre, QString::fromLatin1(p.clave), this->*p.campo);
}

void TTTSLanguageList::Cargar(const QString &fichero)
{
    // This destroys the vocabularies, so pointers obtained earlier from Buscar must not be used
    // afterwards, even if the reading fails.
    idiomas_.clear();
    // The file in one pass, keeping none of its lines: a lookup per word and section would read it again for each.
    platform::IniFile::readAllOnce(fichero, [this](const platform::IniFile::SectionValues &seccion) {
        auto idioma = std::make_unique<TTTSlanguage>();
        idioma->Nombre = seccion.name;
        for (const Palabra &p : kPalabras) {
            const QLatin1String clave(p.clave);
            // Keys match without regard to case, and the first of two equal keys counts. A word
            // without a key stays empty.
            for (const auto &[nombre, valor] : seccion.values)
                if (nombre.compare(clave, Qt::CaseInsensitive) == 0) {
                    idioma.get()->*p.campo = valor;
                    break;
                }
        }
        idiomas_.push_back(std::move(idioma));
    });
}

void TTTSLanguageList::Guardar(const QString &fichero) const
{
    platform::IniFile ini(fichero);
    // Declared after the ini object, the batch is destroyed before it, once all languages are
    // written.
    platform::IniFile::Batch batch(ini);
    for (const auto &idioma : idiomas_)
        idioma->Grabar(ini);
}

QStringList TTTSLanguageList::LlenarLista() const
{
    QStringList lista{platform::Translate("Sistema")};
    for (const auto &idioma : idiomas_)
        lista << idioma->Nombre;
    return lista;
}

std::vector<TTTSlanguage> TTTSLanguageList::Copia() const
{
    std::vector<TTTSlanguage> copia;
    copia.reserve(idiomas_.size());
    for (const auto &idioma : idiomas_)
        copia.push_back(*idioma);
    return copia;
}

void TTTSLanguageList::TomarPalabras(const std::vector<TTTSlanguage> &editados)
{
    // By name through a table: a vocabulary of many languages would otherwise cost a pass per language.
    QHash<QString, const TTTSlanguage *> porNombre;
    porNombre.reserve(qsizetype(editados.size()));
    // The table points into `editados`, which stays unchanged during the call, so no vocabulary is
    // copied twice.
    for (const TTTSlanguage &editado : editados)
        porNombre.insert(editado.Nombre, &editado);  // of two with one name, the later counts
    // Names must match exactly here, including case, unlike in Buscar. A listed language without a
    // match keeps its words, and an edited one that is not listed is ignored. Assigning through
    // the pointer changes the contents and not the address.
    for (const auto &idioma : idiomas_)
        if (const TTTSlanguage *editado = porNombre.value(idioma->Nombre))
            *idioma = *editado;
}

const TTTSlanguage *TTTSLanguageList::Buscar(const QString &nombre) const
{
    for (const auto &idioma : idiomas_)
        if (idioma->Nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return idioma.get();
    return nullptr;
}

}  // namespace timing
