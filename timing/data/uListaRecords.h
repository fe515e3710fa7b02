#pragma once

// Ranked lap-time records kept in memory, with the best record of every class.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace timing {

class TRecord {
public:
    int IdPiloto = 0;
    QString Nombre;
    QString Fecha;  // "yyyy-mm-dd hh:nn:ss"
    bool Marcado = false;
    QString Control;
    double Tiempo = 0;  // days
    bool Indicador = false;
    int IdClase = 0;

    QString TextoTiempo() const;
    QString Texto() const;
    QString CalcularControl() const;
    static QString ControlDeTexto(const QString &texto);
    // The double's eight bytes, least significant first, each as "%X".
    static QString ValorHex(double valor);
};

// Owns its records; Mejores refers to at most one of them per class.
class TListaRecords {
public:
    static constexpr double SinTiempo = 2147483647.0;

    TListaRecords() = default;
    ~TListaRecords();
    TListaRecords(const TListaRecords &) = delete;
    TListaRecords &operator=(const TListaRecords &) = delete;

    QList<TRecord *> Mejores;
    // "Now" of new fast laps; tests fix it.
    std::function<QDateTime()> Reloj = [] { return QDateTime::currentDateTime(); };

    qsizetype Count() const { return items_.size(); }
    TRecord *operator[](qsizetype i) const { return items_[i]; }
    qsizetype IndexOf(const TRecord *r) const { return items_.indexOf(const_cast<TRecord *>(r)); }

    double MejorTiempo(int idClase) const;
    // The rank (1-based) that the driver's time would take; count + 1 when it takes none.
    int Posicion(int idPiloto, double tiempo) const;
    void AgregarNuevo(const QString &nombre, int puesto, int idClase, int idPiloto, double tiempo);
    TRecord *Agregar(const QString &nombre, const QString &fecha, bool alPrincipio, int idClase, int idPiloto,
                     bool marca, double tiempo);
    void QuitarMejor(int idClase);
    void QuitarDeMejores(TRecord *record);
    // Takes the record out of both lists without freeing it; its former index, -1 when it was not listed.
    int Quitar(TRecord *record);
    void Clear();

private:
    void ActualizarMejores(TRecord *record);

    QList<TRecord *> items_;
};

}  // namespace timing
