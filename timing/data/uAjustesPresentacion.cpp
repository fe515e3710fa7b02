/*
 * Moves the colour, printing, lap, monitor and Sondrevo settings between the settings file and
 * their structs, and puts some of them into effect. Each group has a load and a save function that
 * name its settings one by one. Loading fills the structs alone; the shared thresholds, gap time
 * and path colour change when AplicarPresentacion runs, so it has to follow a load or an edit.
 * SeleccionarFormatoTiempo is separate and depends on the race length flag, not on these structs.
 */
#include "uAjustesPresentacion.h"

#include "IniFile.h"

namespace timing {

void CargarColores(const TLectorAjustes &lector, TAjustesColores &c)
{
    lector.registrar(QStringLiteral("Opciones: Cargando configuración de colores"), 6);
    lector.leerTodos(c.Fondo, c.Texto, c.PrimerPuesto, c.VueltaRapida, c.ListaPilotos, c.CronoActivo, c.CronoPausa,
                     c.CronoDetenido);
}

void GuardarColores(TEscritorAjustes &escritor, const TAjustesColores &c)
{
    // A colour added to the struct needs an entry both here and in CargarColores, or it will not
    // survive a save and reload.
    escritor.escribirTodos(c.Fondo, c.Texto, c.PrimerPuesto, c.VueltaRapida, c.ListaPilotos, c.CronoActivo,
                           c.CronoPausa, c.CronoDetenido);
}

void CargarImpresion(const TLectorAjustes &lector, TAjustesImpresion &p)
{
    lector.leerTodos(p.ColNum, p.ColEst, p.ColPiloto, p.ColLaps, p.ColPos, p.ColLast, p.ColTime, p.ColBest, p.ColMean,
                     p.ColDIFF, p.ColGap, p.ColDevStd, p.ColConsistencia, p.ColMediaUltimas, p.FontSize,
                     p.FontSizeLaps, p.PrintTop10);
}

void GuardarImpresion(TEscritorAjustes &escritor, const TAjustesImpresion &p)
{
    escritor.escribirTodos(p.ColNum, p.ColEst, p.ColPiloto, p.ColLaps, p.ColPos, p.ColLast, p.ColTime, p.ColBest,
                           p.ColMean, p.ColDIFF, p.ColGap, p.ColDevStd, p.ColConsistencia, p.ColMediaUltimas,
                           p.FontSize, p.FontSizeLaps, p.PrintTop10);
}

void CargarVueltas(const TLectorAjustes &lector, TAjustesVueltas &v)
{
    lector.leerTodos(v.MuyBuena, v.Buena, v.Mala, v.MuyMala, v.FontSize, v.GrabarVueltasEntrenamiento);
}

void GuardarVueltas(TEscritorAjustes &escritor, const TAjustesVueltas &v)
{
    // The same six settings as CargarVueltas reads, with the last two in the other order.
    escritor.escribirTodos(v.MuyBuena, v.Buena, v.Mala, v.MuyMala, v.GrabarVueltasEntrenamiento, v.FontSize);
}

void CargarMonitor(const TLectorAjustes &lector, TAjustesMonitor &m, int pantallas)
{
    lector.registrar(QStringLiteral("Opciones: Cargando configuración de monitor"), 6);
    lector.leerTodos(m.PausaMonitorPilotos, m.Screen2, m.Screen1, m.MaxDecimales, m.Numero, m.Estimacion, m.Foto,
                     m.Bandera, m.Piloto, m.Vueltas, m.Posicion, m.TiempoUltima, m.TiempoTotal, m.TiempoMejor,
                     m.TiempoMedia, m.Diferencia, m.Gap, m.Color, m.Abreviado, m.DesviacionStd, m.Consistencia,
                     m.ActivarPaginacion, m.TamanoLetra, m.Mostrar, m.MostrarLogo, m.Logo, m.FullScreen2,
                     m.TopQualify, m.TopQualifyPractice, m.Monitor_X, m.Monitor_Y);
    TColoresMonitor &c = m.Colores;
    lector.leerTodos(c.Texto, c.Texto2, c.Sombra, c.CabeceraFondo, c.CabeceraTexto, c.Fondo, c.FinalizadoTexto,
                     c.FinalizadoFondo, c.DetenidoFondo, c.DetenidoTexto, c.FicheroFondo);
    // The screen list holds "1" to the number of screens; a text naming none of them selects nothing.
    const std::optional<int> pantalla = EnteroDeTexto(m.Screen2.valor);
    // The empty optional is tested first, so the later tests may read it. Comparing the number's
    // text with the stored one also rejects other spellings: with two screens "2" stays, while
    // "3", "0" and "02" are cleared.
    if (!pantalla || *pantalla < 1 || *pantalla > pantallas || QString::number(*pantalla) != m.Screen2.valor)
        m.Screen2 = QString();
}

// Saves the monitor settings, taking the screen numbers from the windows' present state in
// `pantallas` rather than from the loaded values. Monitor_X and Monitor_Y are read by
// CargarMonitor but not written here.
void GuardarMonitor(TEscritorAjustes &escritor, const TAjustesMonitor &m, const TPantallasMonitor &pantallas,
                    const RegistroAjustes &registro)
{
    platform::IniFile &ini = escritor.ini();
    escritor.escribir(m.PausaMonitorPilotos);
    ini.writeInteger(m.Screen1.seccion, m.Screen1.clave, pantallas.ventanaCarrera);
    // monitorVisible counts from 0 and the stored text from 1, so screen 1 is saved as "2".
    // Without a visible monitor the text in memory is written, which is empty if CargarMonitor
    // cleared it.
    ini.writeString(m.Screen2.seccion, m.Screen2.clave,
                    pantallas.monitorVisible ? QString::number(*pantallas.monitorVisible + 1) : m.Screen2.valor);
    // Goes through ValorNumero and int, so the file receives a whole number whatever text the
    // setting holds.
    ini.writeInteger(m.MaxDecimales.seccion, m.MaxDecimales.clave, int(ValorNumero(m.MaxDecimales, registro)));
    escritor.escribirTodos(m.Numero, m.Estimacion, m.Piloto, m.Vueltas, m.Posicion, m.TiempoUltima, m.Foto,
                           m.Bandera, m.Diferencia, m.Gap, m.TiempoTotal, m.TiempoMejor, m.TiempoMedia, m.Color,
                           m.Abreviado, m.DesviacionStd, m.Consistencia, m.ActivarPaginacion, m.TamanoLetra,
                           m.Mostrar, m.MostrarLogo, m.Logo, m.FullScreen2, m.TopQualify, m.TopQualifyPractice);
    const TColoresMonitor &c = m.Colores;
    escritor.escribirTodos(c.Texto, c.Texto2, c.Sombra, c.CabeceraFondo, c.CabeceraTexto, c.Fondo, c.FinalizadoTexto,
                           c.FinalizadoFondo, c.DetenidoFondo, c.DetenidoTexto, c.FicheroFondo);
    // Without a value here both keys are left out of this save; the pair holds the column width,
    // then the bold switch.
    if (pantallas.topQualify) {
        ini.writeInteger(QStringLiteral("MONITOR"), QStringLiteral("AnchoTopQualify"), pantallas.topQualify->first);
        ini.writeBool(QStringLiteral("MONITOR"), QStringLiteral("NegritaTopQualify"), pantallas.topQualify->second);
    }
}

void CargarSondrevo(const TLectorAjustes &lector, TAjustesSondrevo &s)
{
    lector.leerTodos(s.FPS, s.Embedded, s.PathColor, s.Enabled, s.ShowPath);
}

void GuardarSondrevo(TEscritorAjustes &escritor, const TAjustesSondrevo &s)
{
    escritor.escribirTodos(s.FPS, s.PathColor, s.Enabled, s.ShowPath, s.Embedded);
}

// Copies the settings into the shared variables, turning seconds into fractions of a day: 864 s
// becomes 864 / 86400.0 = 0.01. The variables keep these copies, so a later change to a setting
// has no effect on them until this runs again.
void AplicarPresentacion(const TAjustesVueltas &v, const TAjustesPantalla &p, const TAjustesSondrevo &s,
                         const RegistroAjustes &registro)
{
    UmbralMuyBuena = v.MuyBuena.valor / 86400.0;
    UmbralBuena = v.Buena.valor / 86400.0;
    UmbralMala = v.Mala.valor / 86400.0;
    TiempoGrupoGap = ValorNumero(p.TiempoGrupoGap, registro) / 86400.0;
    ColorTrazada = s.PathColor.valor;
}

// Chooses the time format and the text for a missing time together, so that both suit the same
// race length. The result is stored, so this must run again after CarreraLarga changes.
void SeleccionarFormatoTiempo()
{
    FormatoTiempoActual = CarreraLarga ? FormatoHora : FormatoVuelta();
    SinTiempoActual = CarreraLarga ? SinTiempoLargo : SinTiempoVuelta();
}

}  // namespace timing
