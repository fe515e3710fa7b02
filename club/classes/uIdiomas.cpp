#include "uIdiomas.h"

#include "IniFile.h"
#include "Translate.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QHash>

#include <algorithm>
#include <utility>

namespace timing {

namespace {

const QString kSeccionIdiomas = QStringLiteral("IDIOMAS");

// The keys of the twelve words, in word order.
const char *const kClaves[kPalabrasVoz] = {"vuelta",  "vueltas",  "hora",        "horas", "minuto",   "minutos",
                                           "segundo", "segundos", "MejorTiempo", "en",    "posicion", "coche"};

char16_t MinusculaAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// The same ASCII name in any case.
bool MismoNombreAscii(QStringView clave, QLatin1StringView nombre)
{
    if (clave.size() != nombre.size())
        return false;
    for (qsizetype i = 0; i < clave.size(); ++i)
        if (MinusculaAscii(clave[i].unicode()) != MinusculaAscii(char16_t(nombre[i].unicode())))
            return false;
    return true;
}

// The word a key names (compared without case, as the reader compares names), or -1. An ASCII key is compared
// letter by letter: the general comparison cost more than the rest of a section.
int IndicePalabra(QStringView clave)
{
    const bool ascii = std::all_of(clave.begin(), clave.end(), [](QChar c) { return c.unicode() < 0x80; });
    for (int i = 0; i < kPalabrasVoz; ++i) {
        const QLatin1StringView nombre(kClaves[i]);
        if (ascii ? MismoNombreAscii(clave, nombre) : clave.compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

}  // namespace

void TListaIdiomas::AgregarIncorporados()
{
    // Each name in its own language and script, as its speakers look for it.
    static const char *const kIncorporados[][2] = {
        {"es", "Español"},          {"en_US", "English (United States)"}, {"ja_JP", "日本語"},
        {"zh_CN", "中文 (简体)"},    {"cs_CZ", "Čeština"},                 {"de_DE", "Deutsch"},
        {"fr_FR", "Français"},      {"id_ID", "Bahasa Indonesia"},        {"it_IT", "Italiano"},
        {"nl_NL", "Nederlands"},    {"pt_PT", "Português"},               {"sv_SE", "Svenska"},
    };
    for (const auto &i : kIncorporados)
        AgregarIdioma(QString::fromUtf8(i[1]), QString::fromUtf8(i[0]));
}

void TListaIdiomas::Cargar(const platform::IniFile &ini)
{
    idiomas_.clear();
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
    for (const auto &i : idiomas_)
        if (i.Codigo.compare(codigo, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

QString TTTSlanguage::Palabra(PalabraVoz palabra) const
{
    const int i = int(palabra);
    const qsizetype inicio = i == 0 ? 0 : fin_[i - 1];
    const qsizetype fin = fin_[i];
    if (inicio == fin)
        return {};
    if (inicio == 0 && fin == palabras_.size())
        return palabras_;  // the only word set: no copy
    return palabras_.sliced(inicio, fin - inicio);
}

void TTTSlanguage::PonerPalabra(PalabraVoz palabra, const QString &texto)
{
    const int i = int(palabra);
    const qsizetype inicio = i == 0 ? 0 : fin_[i - 1];
    const qsizetype fin = fin_[i];
    if (inicio == 0 && fin == palabras_.size())
        palabras_ = texto;  // no other word set: the text is shared
    else
        palabras_.replace(inicio, fin - inicio, texto);
    const qsizetype cambio = texto.size() - (fin - inicio);
    for (int j = i; j < kPalabrasVoz; ++j)
        fin_[j] = quint32(fin_[j] + cambio);
}

void TTTSlanguage::PonerPalabras(const std::array<QString, kPalabrasVoz> &palabras)
{
    qsizetype total = 0;
    const QString *unica = nullptr;  // the only word that is not empty
    int llenas = 0;
    for (int i = 0; i < kPalabrasVoz; ++i) {
        total += palabras[i].size();
        fin_[i] = quint32(total);
        if (!palabras[i].isEmpty()) {
            unica = &palabras[i];
            ++llenas;
        }
    }
    if (llenas <= 1) {
        palabras_ = unica ? *unica : QString();
        return;
    }
    palabras_.clear();
    palabras_.reserve(total);
    for (const QString &p : palabras)
        palabras_.append(p);
}

bool operator==(const TTTSlanguage &a, const TTTSlanguage &b)
{
    // The ends follow from the words' lengths: the same words give the same ends and text.
    return a.fin_ == b.fin_ && a.Nombre == b.Nombre && a.palabras_ == b.palabras_;
}

void TTTSlanguage::Leer(const platform::IniFile &ini, const QString &seccion)
{
    Nombre = seccion;
    std::array<QString, kPalabrasVoz> palabras;
    for (int i = 0; i < kPalabrasVoz; ++i)
        palabras[i] = ini.readString(seccion, QString::fromLatin1(kClaves[i]));
    PonerPalabras(palabras);
}

void TTTSlanguage::Grabar(platform::IniFile &ini) const
{
    for (int i = 0; i < kPalabrasVoz; ++i)
        ini.writeString(Nombre, QString::fromLatin1(kClaves[i]), Palabra(PalabraVoz(i)));
}

void TTTSLanguageList::Cargar(const QString &fichero)
{
    Clear();
    // Room for a section every 16 bytes, about the shape of a large file (a short name and a word), made once the
    // reader took the file: growing the list would copy it and touch its memory again. Room that a file of longer
    // sections leaves is never touched.
    const qint64 bytes = QFileInfo(fichero).size();
    bool primera = true;
    // The file in one pass, keeping none of its lines: a lookup per word and section would read it again for each.
    platform::IniFile::readAllOnce(fichero, [&](const platform::IniFile::SectionValues &seccion) {
        if (std::exchange(primera, false))
            idiomas_.reserve(std::size_t(bytes / 16));
        TTTSlanguage &idioma = idiomas_.emplace_back();
        idioma.Nombre = seccion.name;
        for (const auto &[clave, valor] : seccion.values)  // each key once: the reader keeps the first
            if (const int i = IndicePalabra(clave); i >= 0)
                idioma.PonerPalabra(PalabraVoz(i), valor);
    });
}

void TTTSLanguageList::AgregarIncorporados(const QString &fichero)
{
    TTTSLanguageList incorporados;
    incorporados.Cargar(fichero);
    for (TTTSlanguage &idioma : incorporados.idiomas_) {
        if (Buscar(idioma.Nombre))
            continue;
        incorporados_.push_back(idioma);
        idiomas_.push_back(std::move(idioma));
    }
}

void TTTSLanguageList::Guardar(const QString &fichero) const
{
    std::vector<const TTTSlanguage *> cambiados;
    for (const TTTSlanguage &idioma : idiomas_)
        if (std::find(incorporados_.begin(), incorporados_.end(), idioma) == incorporados_.end())
            cambiados.push_back(&idioma);
    if (cambiados.empty())
        return;
    platform::IniFile ini(fichero);
    platform::IniFile::Batch batch(ini);
    for (const TTTSlanguage *idioma : cambiados)
        idioma->Grabar(ini);
}

QStringList TTTSLanguageList::LlenarLista() const
{
    QStringList lista{platform::Translate("Sistema")};
    for (const TTTSlanguage &idioma : idiomas_)
        lista << idioma.Nombre;
    return lista;
}

void TTTSLanguageList::TomarPalabras(const std::vector<TTTSlanguage> &editados)
{
    // By name through a table: a vocabulary of many languages would otherwise cost a pass per language.
    QHash<QString, const TTTSlanguage *> porNombre;
    porNombre.reserve(qsizetype(editados.size()));
    for (const TTTSlanguage &editado : editados)
        porNombre.insert(editado.Nombre, &editado);  // of two with one name, the later counts
    for (TTTSlanguage &idioma : idiomas_)
        if (const TTTSlanguage *editado = porNombre.value(idioma.Nombre))
            idioma = *editado;
}

const TTTSlanguage *TTTSLanguageList::Buscar(const QString &nombre) const
{
    for (const TTTSlanguage &idioma : idiomas_)
        if (idioma.Nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return &idioma;
    return nullptr;
}

void LlenarMenuIdiomas(QMenu *menu, const TListaIdiomas &idiomas, const std::function<void(const QString &)> &elegir)
{
    menu->clear();
    qDeleteAll(menu->findChildren<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly));
    auto *grupo = new QActionGroup(menu);
    const QString actual = platform::CurrentLanguage();
    for (const TDefinicionIdioma &idioma : idiomas.Idiomas()) {
        QAction *a = menu->addAction(idioma.Nombre);
        a->setCheckable(true);
        a->setChecked(idioma.Codigo.compare(actual, Qt::CaseInsensitive) == 0);
        a->setData(idioma.Codigo);
        grupo->addAction(a);
        const QString codigo = idioma.Codigo;
        QObject::connect(a, &QAction::triggered, menu, [elegir, codigo] { elegir(codigo); });
    }
}

}  // namespace timing
