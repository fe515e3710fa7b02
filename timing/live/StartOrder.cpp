/*
 * Changes start positions by swapping two cars, and lanes by applying SiguientePista to each car
 * separately.
 */
#include "StartOrder.h"

namespace timing {

namespace {

bool Intercambiar(const TListaCoches &coches, TCoche &coche, int posicionOtro, TCoche *&otro)
{
    const int indice = coches.IndicePorSalida(posicionOtro);
    // The index counts from 1; anything lower means that no car holds the position, and nothing
    // has been changed yet.
    if (indice < 1)
        return false;
    otro = coches[indice - 1];
    otro->PosicionSalida = coche.PosicionSalida;
    coche.PosicionSalida = posicionOtro;
    return true;
}

}  // namespace

bool SubirSalida(const TListaCoches &coches, TCoche &coche, TCoche *&otro)
{
    otro = nullptr;
    if (coche.PosicionSalida <= 1)
        return false;
    return Intercambiar(coches, coche, coche.PosicionSalida - 1, otro);
}

bool BajarSalida(const TListaCoches &coches, TCoche &coche, TCoche *&otro)
{
    otro = nullptr;
    if (coche.PosicionSalida >= coches.size())
        return false;
    return Intercambiar(coches, coche, coche.PosicionSalida + 1, otro);
}

int SiguientePista(int pista, int coches)
{
    // With 5 cars the lanes run 1, 3, 5, 4, 2, 1; with 6 they run 1, 3, 5, 6, 4, 2, 1. A single
    // car stays in lane 1.
    if (pista % 2 != 0) {
        if (pista + 2 <= coches)
            return pista + 2;
        const int ultima = coches % 2 == 0 ? coches : coches - 1;
        return ultima < 1 ? 1 : ultima;
    }
    return pista - 2 < 1 ? 1 : pista - 2;
}

void RotarPistas(const TListaCoches &coches)
{
    const int n = int(coches.size());
    for (TCoche *c : coches) {
        bool ok = false;
        int pista = c->Transponder.trimmed().toInt(&ok);
        // Zero counts as an even lane, so a car without a numeric lane goes to lane 1.
        if (!ok)
            pista = 0;
        c->Transponder = QString::number(SiguientePista(pista, n));
    }
}

}  // namespace timing
