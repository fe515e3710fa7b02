// The transponder pools of the organisation.

#include "uReservaTransponders.h"

#include "IniFile.h"
#include "SqlQuery.h"
#include "uDatos.h"
#include "uManga.h"
#include "uPrueba.h"

#include <QDebug>

#include <algorithm>

namespace manager {

namespace {

// The reader and the writer of the settings share this section and key, so a change to either
// makes numbers already saved unreachable.
const QString kSeccion = QStringLiteral("Quinx");
const QString kClave = QStringLiteral("Transponders");

// The pointer lives in a function static, null until it is set, and is handed out by reference so
// that one function can assign it and another read it. Nothing here deletes the pool: whoever sets
// it keeps ownership and must set null before destroying it.
TReservaTranspondersQuinx *&ReservaDetectorActual()
{
    static TReservaTranspondersQuinx *actual = nullptr;
    return actual;
}

// Two passes over the n slots of a ring, each starting after the cursor: the first usable slot not yet reserved,
// which becomes reserved; else the first usable reserved one. The cursor stays on the slot given; -1 for none.
int SiguienteEnAnillo(int n, int &cursor, std::vector<bool> &reservado, const std::function<bool(int)> &usable)
{
    // A full pass of n steps ends at the slot where it began, so the second pass tries the slots
    // in the same order. With n = 3, cursor 0, slots 0 and 1 reserved and slot 2 unusable, the
    // first pass visits 1, 2, 0 in vain and the second gives slot 1.
    for (const bool buscaReservado : {false, true})
        for (int paso = 0; paso < n; ++paso) {
            // A cursor of -1 starts at slot 0, and one at or past the last slot wraps there too.
            cursor = cursor + 1 >= n ? 0 : cursor + 1;
            if (reservado[size_t(cursor)] == buscaReservado && usable(cursor)) {
                reservado[size_t(cursor)] = true;
                return cursor;
            }
        }
    return -1;
}

}  // namespace

TReservaTranspondersQuinx *ReservaDetector() { return ReservaDetectorActual(); }

void FijarReservaDetector(TReservaTranspondersQuinx *reserva) { ReservaDetectorActual() = reserva; }

// ---------------------------------------------------------------------------------------------------------------

TReservaTranspondersQuinx::TReservaTranspondersQuinx() : habilitado_(Maximo, false), reservado_(Maximo, false) {}

void TReservaTranspondersQuinx::Habilitar(int numero, bool habilitado)
{
    if (numero < 1 || numero > Maximo)
        return;
    habilitado_[size_t(numero - 1)] = habilitado;
    // Without this, a number enabled again later would still count as handed out and wait for the
    // second pass. Enabling leaves the mark alone, so reading the settings again keeps the marks
    // of numbers that stay enabled.
    if (!habilitado)
        reservado_[size_t(numero - 1)] = false;
}

bool TReservaTranspondersQuinx::Habilitado(int numero) const
{
    return numero >= 1 && numero <= Maximo && habilitado_[size_t(numero - 1)];
}

bool TReservaTranspondersQuinx::Reservado(int numero) const
{
    return numero >= 1 && numero <= Maximo && reservado_[size_t(numero - 1)];
}

QList<int> TReservaTranspondersQuinx::Habilitados() const
{
    QList<int> numeros;
    for (int n = 1; n <= Maximo; ++n)
        if (Habilitado(n))
            numeros << n;
    return numeros;
}

QString TReservaTranspondersQuinx::Siguiente(const TManga &manga)
{
    return Siguiente([&manga](const QString &codigo) { return manga.TransponderRepetido(codigo); });
}

QString TReservaTranspondersQuinx::Siguiente(const CodigoEnManga &enManga)
{
    const int i = SiguienteEnAnillo(Maximo, cursor_, reservado_, [this, &enManga](int indice) {
        // Slot 4 stands for number 5 and is looked up in the heat as the text "5". A disabled
        // number is passed over before the heat is asked.
        return habilitado_[size_t(indice)] && !enManga(QString::number(indice + 1));
    });
    return i < 0 ? QString() : QString::number(i + 1);
}

QList<int> TReservaTranspondersQuinx::LeerNumeros(const QString &texto)
{
    QList<int> numeros;
    // The order of the text is kept: "3, x,30,3,1" gives 3 and 1, because x is no number, 30 is
    // above the maximum and the second 3 is a repeat.
    for (const QString &parte : texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = parte.trimmed().toInt(&ok);
        if (ok && n >= 1 && n <= Maximo && !numeros.contains(n))
            numeros << n;
    }
    return numeros;
}

QString TReservaTranspondersQuinx::TextoNumeros(const QList<int> &numeros)
{
    // Sorting a copy as numbers leaves the caller's list alone and puts 10 after 9, where sorting
    // the texts would put it after 1.
    QList<int> ordenados = numeros;
    std::sort(ordenados.begin(), ordenados.end());
    QStringList textos;
    for (int n : ordenados)
        textos << QString::number(n);
    return textos.join(QLatin1Char(','));
}

void TReservaTranspondersQuinx::LeerTransponders(const platform::IniFile &ini)
{
    const QList<int> numeros = LeerNumeros(ini.readString(kSeccion, kClave));
    // Going through all the numbers, not just those read, also disables the ones no longer listed
    // and drops their marks.
    for (int n = 1; n <= Maximo; ++n)
        Habilitar(n, numeros.contains(n));
}

void TReservaTranspondersQuinx::GrabarTransponders(platform::IniFile &ini) const
{
    platform::IniFile::Batch lote(ini);
    ini.writeString(kSeccion, kClave, TextoNumeros(Habilitados()));
}

// ---------------------------------------------------------------------------------------------------------------

void TReservaTranspondersOtros::Vaciar()
{
    // The loaded flag is not reset, so a pool emptied after loading stays empty until it is loaded
    // or filled again explicitly.
    codigos_.clear();
    reservados_.clear();
}

void TReservaTranspondersOtros::AnadirTransponder(const QString &codigo)
{
    // Both lists must grow together, since the ring search uses one index for the code and its
    // mark.
    codigos_ << codigo;
    reservados_.push_back(false);
}

void TReservaTranspondersOtros::CargarTransponders(const QSqlDatabase &db)
{
    Vaciar();
    // Set before the query, so that a failed read also counts as loaded and is not repeated for
    // each code requested.
    cargada_ = true;
    try {
        platform::SqlQuery q(db, QStringLiteral("SELECT transponder FROM TRANSPONDER_CLUB"));
        q.Exec();
        while (q.Next())
            AnadirTransponder(q.Value(0).toString().trimmed());
    } catch (const std::exception &e) {
        qDebug().noquote() << "TReservaTranspondersOtros.CargarTransponders:" << platform::ExceptionText(e);
    }
}

QString TReservaTranspondersOtros::Siguiente(TManga &manga)
{
    // Adding codes by hand does not set the flag: this first load would clear them. The overload
    // taking a function never loads.
    if (!cargada_)
        CargarTransponders(manga.Prueba.Datos().DB());
    return Siguiente([&manga](const QString &codigo) { return manga.TransponderRepetido(codigo); });
}

QString TReservaTranspondersOtros::Siguiente(const CodigoEnManga &enManga)
{
    // The cursor survives a reload, so it may lie beyond a shorter list: 7 with five codes becomes
    // -1, and the search starts at slot 0.
    if (cursor_ >= int(codigos_.size()))
        cursor_ = -1;
    const int i = SiguienteEnAnillo(int(codigos_.size()), cursor_, reservados_,
                                    [this, &enManga](int indice) { return !enManga(codigos_[indice]); });
    return i < 0 ? QString() : codigos_[i];
}

}  // namespace manager
