#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace platform { class IniFile; }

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

// The words that speech puts between numbers and names, for one spoken language.
struct TTTSlanguage {
    QString Nombre;  // the language's name: its section in ttslanguages.ini
    QString vuelta, vueltas, hora, horas, minuto, minutos, segundo, segundos, MejorTiempo, en, posicion, coche;

    // Name := section; each word := the key of the same name (empty when missing).
    void Leer(const platform::IniFile &ini, const QString &seccion);
    // Writes the twelve words into the section named after the language.
    void Grabar(platform::IniFile &ini) const;
};

// The speech vocabularies of ttslanguages.ini, in the order of its sections.
class TTTSLanguageList {
public:
    // Empties the list and reads every section of the file; a missing file gives an empty list. A file that
    // cannot be read (too large, no access) leaves the list empty and throws FileError naming the reason.
    void Cargar(const QString &fichero);
    // Writes every language; sections of languages no longer listed stay in the file.
    void Guardar(const QString &fichero) const;

    // The entries of the speech-language combo box: "Sistema" (no word list, the built-in words), then every
    // language. The index of an entry minus one is the language's index here.
    QStringList LlenarLista() const;

    const TTTSlanguage *Buscar(const QString &nombre) const;
    const std::vector<std::unique_ptr<TTTSlanguage>> &Idiomas() const { return idiomas_; }
    void Agregar(std::unique_ptr<TTTSlanguage> idioma) { idiomas_.push_back(std::move(idioma)); }
    void Clear() { idiomas_.clear(); }
    // The words of each listed language, copied (a window edits the copy).
    std::vector<TTTSlanguage> Copia() const;
    // Takes the words of the languages of `editados` that the list has (by name); the entries stay where they are,
    // so a language in use keeps being the same object.
    void TomarPalabras(const std::vector<TTTSlanguage> &editados);

private:
    std::vector<std::unique_ptr<TTTSlanguage>> idiomas_;
};

}  // namespace timing
