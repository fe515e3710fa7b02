#pragma once

// The rows of the race window's car list, without a window: one per car of the session, holding the texts of
// the columns. The race window draws them; the monitor and the live results read their texts.

#include "uCoche.h"
#include "uIdiomas.h"

#include <QLocale>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace timing {

class TCarrera;

inline constexpr int NumeroColumnasCoche = int(ColumnaCoche::Clase) + 1;
using TextosFila = std::array<QString, NumeroColumnasCoche>;

// The text of one column of a car's row from its state.
QString TextoColumna(const TCoche &coche, ColumnaCoche columna);
// The texts of a car's row from its state.
TextosFila TextosCoche(const TCoche &coche);
// The texts of a new row, before its first rebuild; `sinTiempo` is the race window's blank lap text.
TextosFila TextosFilaNueva(const TCoche &coche, const QString &sinTiempo);

// Equal texts, null ones told apart from empty ones. Texts copied from one another share their characters: the
// comparison of the characters is left for the others.
inline bool MismoTexto(const QString &a, const QString &b)
{
    return a.size() == b.size() && a.isNull() == b.isNull() && (a.constData() == b.constData() || a == b);
}
// The same bits: -0 differs from 0 (it may be shown with its sign).
inline bool MismoValor(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What the texts of the rows and the gap texts are formatted with besides the car: locale, interface and speech
// languages, numbering and time formats. Each change gives a new generation, which formats every text again.
struct ContextoTextos {
    QLocale locale;
    QString idioma;
    std::optional<TTTSlanguage> idiomaLocucion;
    int decimalesLectura = 0;
    int mostrarNumeracion = 0;
    QString formatoTiempoActual;
    QString formatoVuelta;

    // The formats in force now; `formatoVuelta` is the race window's lap format.
    static ContextoTextos Actual(const QString &formatoVuelta);
    bool Vigente(const QString &formatoVuelta) const;
};

// The last gap text a car was given (leader or car ahead) and what it was made of: a refresh formats a gap
// again only when its value or the generation changed, or when the car's texts are no longer these.
struct MemoDiferencia {
    enum Tipo : signed char { Ninguna = -1, Vueltas, Tiempo };
    Tipo tipo = Ninguna;
    int vueltas = 0;
    double tiempo = 0;
    int generacion = -1;
    QString texto;
};

class TFilaListaCarrera final : public TFilaCoche {
public:
    // A new row shows no icon yet: what its car knows of an earlier row's icon no longer holds (the new row may sit
    // where the old one was). A row never reaches its car when it goes: the car may be gone first.
    explicit TFilaListaCarrera(TCoche *coche) : Coche(coche)
    {
        if (coche)
            coche->FilaIcono = nullptr;
    }

    TCoche *Coche;
    int Icono = -1;
    MemoDiferencia DiferenciaLider, DiferenciaAnterior;

    int ImageIndex() const override { return Icono; }
    void SetImageIndex(int index) override
    {
        Icono = index;
        if (Coche) {
            Coche->FilaIcono = this;
            Coche->IconoFila = index;
        }
    }
    QString Texto(ColumnaCoche columna) const override { return textos_[std::size_t(columna)]; }
    void SetTexto(ColumnaCoche columna, const QString &texto);
    // Every text at once, as a new row shows them.
    void AsignarTextos(TextosFila textos);
    // Rewrites the texts from the car ("Num" and "Piloto" only when `completo`): the columns whose values are
    // those of the last rewrite in the same generation keep their text, the others are formatted again.
    void Actualizar(const TCoche &coche, bool completo, int generacion);

private:
    // The car's values the texts were last formatted from.
    struct Entradas {
        int dorsal = 0, numero = 0, posicion = 0, vueltas = 0, vueltasAjuste = 0, vueltaMejor = 0,
            vueltasEstimadas = 0;
        double referencia = 0, total = 0, ultima = 0, mejor = 0, medio = 0, estimado = 0, desviacion = 0,
               consistencia = 0, mediaUltimas = 0;
        QString licencia, abreviatura, nombre, alias, transponder, clase, diferenciaAnterior, diferenciaLider;
    };
    // One bit per column (bit i for ColumnaCoche(i)).
    using Columnas = std::uint32_t;
    static_assert(NumeroColumnasCoche <= 32);
    Columnas Cambios(const TCoche &coche) const;
    // Keeps the car's values of these columns (the columns just formatted).
    void Guardar(const TCoche &coche, Columnas columnas);

    // What every refresh reads comes first, the texts last: a refresh of a row that does not change touches a
    // few neighbouring cache lines only.
    Columnas validos_ = 0;  // texts formatted from entradas_ in generacion_
    int generacion_ = -1;
    Entradas entradas_;
    TextosFila textos_;
};

class TFilasCarrera {
public:
    explicit TFilasCarrera(TCarrera &carrera) : c_(carrera) {}
    ~TFilasCarrera();

    // The race window's blank lap text and lap-time format (shortened for short laps).
    QString SinTiempo;
    QString FormatoVuelta;

    const std::vector<std::unique_ptr<TFilaListaCarrera>> &Filas() const { return filas_; }
    int Count() const { return int(filas_.size()); }
    // Counts the removals of rows (one car or all): a view that followed the rows at one count and has as many
    // rows now, all of them added since, holds the same rows.
    qint64 Bajas() const { return bajas_; }

    void AgregarCoche(TCoche *coche);
    void AgregarCoches();
    // Rewrites the row's texts ("Num" and "Piloto" too when `completo`) and sends the car's line to the
    // scoreboard; a car without a row is left alone.
    void ActualizaCoche(TCoche *coche, bool completo);
    void EliminarCocheLista(TCoche *coche);
    void MarcarFilaCoche(TCoche *coche, bool marca);
    void VaciarListaCoches();
    // The race window's time formats: the lap format and blank lap text, shortened when the minimum lap is short.
    void AjustarFormatoTiempos();

    // The generation of the formats in force now; a refresh of many rows asks once, then rewrites each with
    // ActualizaFila.
    int GeneracionActual();
    // ActualizaCoche for a car whose row (its ItemLista as a race list row, or null) the caller has at hand;
    // without `avisar` the displays are not told of the row (the caller tells them of all rows at once).
    void ActualizaFila(TCoche &coche, TFilaListaCarrera *fila, bool completo, int generacion, bool avisar = true);
    // The car's row when it is one of these (the class is final: its type alone tells, without a cast search).
    static TFilaListaCarrera *FilaDe(const TCoche &coche)
    {
        TFilaCoche *fila = coche.ItemLista;
        return fila && typeid(*fila) == typeid(TFilaListaCarrera) ? static_cast<TFilaListaCarrera *>(fila) : nullptr;
    }

private:
    TFilaListaCarrera *NuevaFila(TCoche &coche);
    // The row about to go: its car no longer shows it, nor knows its icon.
    static void SoltarCoche(const TFilaListaCarrera &fila);

    TCarrera &c_;
    std::vector<std::unique_ptr<TFilaListaCarrera>> filas_;
    qint64 bajas_ = 0;
    ContextoTextos contexto_;
    int generacion_ = -1;
};

}  // namespace timing
