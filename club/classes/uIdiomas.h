#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace platform { class IniFile; }
class QMenu;

namespace timing {

// An interface language: its display name and the code of its translation catalogue ("en_US").
struct TDefinicionIdioma {
    QString Nombre;
    QString Codigo;
};

// The interface languages: the twelve built in, then those of the settings section IDIOMAS.
class TListaIdiomas {
public:
    TListaIdiomas() { AgregarIncorporados(); }

    // Empties the list, adds the built-in languages, then every key of IDIOMAS (name = code) in file order.
    void Cargar(const platform::IniFile &ini);
    // Adds a language unless one with the same code (compared without case) is already there.
    void AgregarIdioma(const QString &nombre, const QString &codigo);
    // The language of a code (compared without case), or nullptr.
    const TDefinicionIdioma *BuscarIdioma(const QString &codigo) const;

    const std::vector<TDefinicionIdioma> &Idiomas() const { return idiomas_; }
    int Count() const { return int(idiomas_.size()); }

private:
    void AgregarIncorporados();
    std::vector<TDefinicionIdioma> idiomas_;
};

// Fills a program's language menu: one checkable entry a language, the current one ticked; choosing one calls
// `elegir` with its code.
void LlenarMenuIdiomas(QMenu *menu, const TListaIdiomas &idiomas, const std::function<void(const QString &)> &elegir);

// The words that speech puts between numbers and names, in the order the file is written.
enum class PalabraVoz : quint8 {
    vuelta, vueltas, hora, horas, minuto, minutos, segundo, segundos, MejorTiempo, en, posicion, coche
};
inline constexpr int kPalabrasVoz = 12;

// One spoken language's words. A vocabulary file may hold hundreds of thousands of languages that set a word or
// two, so the words set share one text: a word not set reads as empty, as one set to an empty text does.
struct TTTSlanguage {
    QString Nombre;  // the language's name: its section in ttslanguages.ini

    QString Palabra(PalabraVoz palabra) const;
    void PonerPalabra(PalabraVoz palabra, const QString &texto);
    // All twelve at once, in word order.
    void PonerPalabras(const std::array<QString, kPalabrasVoz> &palabras);

    QString vuelta() const { return Palabra(PalabraVoz::vuelta); }
    QString vueltas() const { return Palabra(PalabraVoz::vueltas); }
    QString hora() const { return Palabra(PalabraVoz::hora); }
    QString horas() const { return Palabra(PalabraVoz::horas); }
    QString minuto() const { return Palabra(PalabraVoz::minuto); }
    QString minutos() const { return Palabra(PalabraVoz::minutos); }
    QString segundo() const { return Palabra(PalabraVoz::segundo); }
    QString segundos() const { return Palabra(PalabraVoz::segundos); }
    QString MejorTiempo() const { return Palabra(PalabraVoz::MejorTiempo); }
    QString en() const { return Palabra(PalabraVoz::en); }
    QString posicion() const { return Palabra(PalabraVoz::posicion); }
    QString coche() const { return Palabra(PalabraVoz::coche); }

    // The same name and the same words.
    friend bool operator==(const TTTSlanguage &a, const TTTSlanguage &b);

    // Name := section; each word := the key of the same name (empty when missing).
    void Leer(const platform::IniFile &ini, const QString &seccion);
    // Writes the twelve words into the section named after the language.
    void Grabar(platform::IniFile &ini) const;

private:
    QString palabras_;                          // the words one after another, in word order
    std::array<quint32, kPalabrasVoz> fin_{};   // where each word ends in palabras_
};

// The speech vocabularies of ttslanguages.ini, in the order of its sections.
class TTTSLanguageList {
public:
    // Empties the list and reads every section of the file; a missing file gives an empty list. A file that
    // cannot be read (too large, no access) leaves the list empty and throws FileError naming the reason.
    void Cargar(const QString &fichero);
    // Adds the vocabularies shipped with the program (`fichero`) that the list lacks, after the others.
    void AgregarIncorporados(const QString &fichero);
    // Writes every language but a shipped one left as shipped (a later program's words then reach those who never
    // edited them); sections of languages no longer listed stay in the file.
    void Guardar(const QString &fichero) const;

    // The entries of the speech-language combo box: "Sistema" (no word list, the built-in words), then every
    // language. The index of an entry minus one is the language's index here.
    QStringList LlenarLista() const;

    // The languages lie side by side: a pointer to one holds until the list is loaded, cleared or added to.
    const TTTSlanguage *Buscar(const QString &nombre) const;
    const std::vector<TTTSlanguage> &Idiomas() const { return idiomas_; }
    void Agregar(TTTSlanguage idioma) { idiomas_.push_back(std::move(idioma)); }
    void Clear()
    {
        idiomas_.clear();
        incorporados_.clear();
    }
    // The words of each listed language, copied (a window edits the copy).
    std::vector<TTTSlanguage> Copia() const { return idiomas_; }
    // Takes the words of the languages of `editados` that the list has (by name); the entries stay where they are,
    // so a language in use keeps being the same object.
    void TomarPalabras(const std::vector<TTTSlanguage> &editados);

private:
    std::vector<TTTSlanguage> idiomas_;
    std::vector<TTTSlanguage> incorporados_;  // the shipped vocabularies added, as shipped
};

}  // namespace timing
