#pragma once

// The typed keys of kolvar.ini: each setting carries its section, key, default (and, for numbers kept as edit
// texts, the fallback of the edit's handler) beside its current value. Readers fall back per key and log what
// did not convert; they never stop a load.

#include "VclColor.h"
#include "uGlobal.h"

#include <QString>
#include <functional>
#include <optional>

namespace platform { class IniFile; }

namespace timing {

using RegistroAjustes = std::function<void(const QString &texto, int nivel)>;

// A key read and written as it stands: boolean ("1"/"0"), integer, text, float, colour.
template <typename T>
struct Ajuste {
    QString seccion;
    QString clave;
    T defecto{};
    T valor = defecto;

    operator const T &() const { return valor; }
    Ajuste &operator=(const T &v)
    {
        valor = v;
        return *this;
    }
};

using AjusteBool = Ajuste<bool>;
using AjusteEntero = Ajuste<int>;
using AjusteTexto = Ajuste<QString>;
using AjusteFloat = Ajuste<double>;

// A colour: written as its name ("clRed") or "$00BBGGRR".
struct AjusteColor {
    QString seccion;
    QString clave;
    platform::TColor defecto;
    platform::TColor valor = defecto;

    operator platform::TColor() const { return valor; }
    AjusteColor &operator=(platform::TColor v)
    {
        valor = v;
        return *this;
    }
};

// A number kept as the text of its edit box: stored and written as typed, converted when applied. `respaldo` is
// the handler's value for a text that is not a number; `entero` says whether the handler takes whole numbers.
struct AjusteNumero {
    QString seccion;
    QString clave;
    QString defecto;
    double respaldo;
    bool entero = true;
    QString valor = defecto;

    operator const QString &() const { return valor; }
    AjusteNumero &operator=(const QString &v)
    {
        valor = v;
        return *this;
    }
};

// A duration kept as "hh:nn:ss", held in days.
struct AjusteHora {
    QString seccion;
    QString clave;
    double defecto;
    double valor = defecto;

    operator double() const { return valor; }
    AjusteHora &operator=(double v)
    {
        valor = v;
        return *this;
    }
};

// An announcement text whose default is a translatable program text; `conS` texts must hold "%s" or they are
// replaced by the default.
struct AjusteTextoVoz {
    QString seccion;
    QString clave;
    SharedText defecto;
    bool conS = false;
    QString valor = QString::fromUtf8(SourceText(defecto));

    QString porDefecto() const { return Text(defecto); }
    operator const QString &() const { return valor; }
    AjusteTextoVoz &operator=(const QString &v)
    {
        valor = v;
        return *this;
    }
};

// Conversions of stored texts. Nothing when the text does not convert.
std::optional<int> EnteroDeTexto(const QString &texto);
std::optional<double> NumeroDeTexto(const QString &texto);
// "h:nn:ss" with any number of hours, minutes and seconds below 60; in days.
std::optional<double> HoraDeTexto(const QString &texto);
// "hh:nn:ss" of a duration in days, rounded to the second.
QString TextoDeHora(double dias);
// A number as the edit shows it: whole numbers without decimals, others with "." and the shortest exact digits.
QString TextoDeNumero(double numero);

// Reads keys from an open settings file. A missing key gives its default silently; a value that does not convert
// gives its default and a level-4 line.
class TLectorAjustes {
public:
    TLectorAjustes(const platform::IniFile &ini, RegistroAjustes registro);

    const platform::IniFile &ini() const { return ini_; }
    void registrar(const QString &texto, int nivel) const;

    void leer(AjusteBool &a) const;
    void leer(AjusteEntero &a) const;
    void leer(AjusteTexto &a) const;
    void leer(AjusteFloat &a) const;
    void leer(AjusteColor &a) const;
    void leer(AjusteNumero &a) const;
    void leer(AjusteHora &a) const;
    void leer(AjusteTextoVoz &a) const;

    template <typename... A>
    void leerTodos(A &...a) const
    {
        (leer(a), ...);
    }

    // The stored text, or nothing when the key is missing; `defecto` is the text a missing key stands for.
    std::optional<QString> texto(const QString &seccion, const QString &clave, const QString &defecto = {}) const;
    // Logs that a stored value did not convert and what is used instead.
    void valorNoValido(const QString &seccion, const QString &clave, const QString &texto,
                       const QString &usado) const;

private:
    const platform::IniFile &ini_;
    RegistroAjustes registro_;
};

// Writes keys in the order of the calls.
class TEscritorAjustes {
public:
    explicit TEscritorAjustes(platform::IniFile &ini) : ini_(ini) {}

    platform::IniFile &ini() { return ini_; }

    void escribir(const AjusteBool &a);
    void escribir(const AjusteEntero &a);
    void escribir(const AjusteTexto &a);
    void escribir(const AjusteFloat &a);
    void escribir(const AjusteColor &a);
    void escribir(const AjusteNumero &a);
    void escribir(const AjusteHora &a);
    void escribir(const AjusteTextoVoz &a);

    template <typename... A>
    void escribirTodos(const A &...a)
    {
        (escribir(a), ...);
    }

private:
    platform::IniFile &ini_;
};

// The number of an edit-kept setting: its text converted, or the handler's fallback (logged at level 4) when the
// text is not a number. An empty text counts as not a number, without a log line.
double ValorNumero(const AjusteNumero &a, const RegistroAjustes &registro);

}  // namespace timing
