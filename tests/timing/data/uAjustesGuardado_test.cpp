// Saving the settings: the full file written from defaults, what survives a save, and what a save round trip keeps.

#include "AjustesFixture.h"

#include <QFile>
#include <QScopeGuard>
#include <QRegularExpression>

using namespace timing;
using testsupport::AjustesTest;

namespace {

// Every key the save writes after loading an empty file, in the order the save writes it; sections appear where
// their first key is written.
const char kDefectos[] = R"INI([ALARMAS]
volumen=10000
ErrorLecturaEnabled=0
ErrorLecturaSound=
PasoPorMetaEnabled=0
PasoPorMetaSound=
TiempoPersonalEnabled=0
TiempoPersonalSound=
FinPilotoEnabled=0
FinPilotoSound=
MejorVueltaEnabled=0
MejorVueltaSound=
InicioCarreraEnabled=0
InicioCarreraSound=
FinCarreraEnabled=0
FinCarreraSound=
PrimerPuestoEnabled=0
PrimerPuestoSound=
SemaforoEnabled=0
SemaforoSound=
SalidaLanzadaEnabled=0
SalidaLanzadaSound=
AlertaPuenteVetraEnabled=0
AlertaPuenteVetraSound=
RecordPistaEnabled=0
RecordPistaSound=
RecordPersonalEnabled=0
RecordPersonalSound=
CocheNoRegistradoEnabled=1
CocheNoRegistradoSound=resources/alarma.wav
TiempoTerminadoEnabled=0
TiempoTerminadoSound=
ObjetivoVueltaEnabled=0
ObjetivoVueltaSound=
LecturaDebilEnabled=0
LecturaDebilSound=
[CONFIGURACION]
DebugMode=0
TiempoSiguienteCarrera=0
ChkTiempoSiguienteCarrera=0
LogoPrint=resources/logoprint.jpg
AutoPrint=0
Impresora=
UltimaSesion=20240315
TiempoBorradoEntrenamiento=0
MostrarEventos=1
MostrarDiferenciaTiempos=1
MostrarNumeracion=1
AvisoSalidaAleatorio=1
IgnorarConflicoFreq=0
Idioma=es
SemaforoSalida=1
StartMinLapLastDetect=1
CountFirstLapLeMans=0
CountAllLaps=0
ConsolaMaxPilotos=0
ControlRuidoVuelta=0
ControlRuidoVueltaMs=1000
PracticaLemansContinua=0
IgnorarCochesNoRegistrados=0
SoloPilotosActivos=1
BloquearGraficos=1
WebLive=1
WebLiveFileFormat=0
WebLiveFile=
WebLiveRefresh=10
CuentaAtrasVoz=0
Circuitoid=0
NumVueltasUltimaMedia=3
NumPosicionIgnorarPrimreaDeteccion=0
RegistrarCambioTranspondersCarreras=1
Monitor_X=0
Monitor_Y=0
MaxTurnoEquipos=0
MargenTurnoEquipos=00:01:00
AvisoTurnoEquipos=00:00:30
PosicionVentanaTurno=1
SegundosAlarmaFin=60
FrecuenciaAlarmaFin=20
TTSNumeroPuestosCambioLider=3
TTSTiempoMaximoLectura=999
TTSLeerClasificacionCambioLider=0
TTSVueltaInicio=8
TTSDecimalesLectura=3
TTSLeerClasificacionFinal=1
TTSLeerTiemposEntreno=1
TTSRecordTQ=0
CuentasAtras=0
TiempoGrupoGap=3
LapCounterIndex=0
LiveResultsOnline=0
EnviaClasiKOLGEST=1
[TEXTOS]
TurnoAviso=Cambio de piloto en %s
TurnoInicio=Inicio del tiempo para cambio de piloto
TurnoFin=Fin del tiempo para el cambio de piloto
Idioma=
PreparadosOn=1
Preparados=Todos los coches preparados
LanzadaOn=1
Lanzada=Salida %s
PrimeroOn=1
Primero="PRIMERA POSICIÓN: "
MejorVueltaOn=1
MejorVuelta=VUELTA RÁPIDA: {{class}}
MejorVueltaPersonalOn=1
MejorVueltaPersonal=Vuelta personal
StopAndGoOn=1
StopAndGo=ESTOP AN GOU: %s
FinCarreraOn=1
FinCarrera=Final de carrera. Pista cerrada.
FinCocheOn=1
FinCoche=Fin de carrera para %s
FinEntrenoOn=1
FinEntreno="Final de entrenamiento. Pista cerrada. Deben prepararse los pilotos "
AlarmaFinOn=1
AlarmaFin=para final
RecordPistaOn=1
RecordPista=RECORD DEL CIRCUITO: {{class}} %s %s
RecordPersonalOn=1
RecordPersonal=Record personal: {{class}}
EstimacionVueltas=%s: %d vueltas estimadas en %s
EstimacionVueltasOn=1
MejoraResultado=Mejora resultado personal
MejoraResultadoOn=0
MejoraEstimacion=Estimación mejorada
MejoraEstimacionOn=0
LeerEstimacionPorValor=0
OmitirMinutosEstimacion=0
LeerEstimacionPorVueltas=1
EstimacionParaVueltas=5
PasoPorMeta=%s detectado
VueltaTiempoMinimo=error tiempo mínimo %s %t
LeerVueltaTiempoMinimo=0
PasoPorMetaOn=0
Diferencia=%s a %s
TipoLecturaClasificacion=0
LeerClasificacionPorMinutos=0
MinutosLeerClasificacion=0
LeerTodasVueltasEntreno=0
LeerNombreEnTodas=0
PistaAbierta="Pista abierta para los pilotos, "
TiempoEntrenamiento="Se abre la pista para entrenar durante "
LeerPistaAbierta=1
LeerTiempoEntreno=1
[PRINT]
ColNum=1
ColEst=0
ColPiloto=1
ColLaps=1
ColPos=1
ColLast=0
ColTime=1
ColBest=1
ColMean=1
ColDIFF=1
ColGap=1
ColDevStd=1
ColConsistencia=1
ColMediaUltimas=1
FontSize=10
FontSizeLaps=10
PrintTop10=1
[MONITOR]
PausaMonitorPilotos=5
Screen1=0
Screen2=1
MaxDecimales=3
Numero=1
Estimacion=1
Piloto=1
Vueltas=1
Posicion=1
TiempoUltima=1
Foto=0
Bandera=0
Diferencia=1
Gap=1
TiempoTotal=1
TiempoMejor=1
TiempoMedia=1
Color=1
Abreviado=1
DesviacionStd=1
Consistencia=1
ActivarPaginacion=1
TamanoLetra=0
Mostrar=0
MostrarLogo=0
Logo=
FullScreen2=0
TopQualify=1
TopQualifyPractice=1
ColorLetraMonitor=clWhite
ColorLetraMonitor2=clYellow
ColorSombraLetraMonitor=clBlack
ColorCabeceraMonitor=clNavy
ColorLetraCabeceraMonitor=clWhite
ColorFondoMonitor=clWhite
ColorCocheParadoMonitor=$00A0A0A0
ColorCocheFinalizadoMonitor=$00824A49
ColorCocheStopMonitor=clRed
ColorCocheStopTextoMonitor=$000030D0
FicheroFondoMonitor=default
[VUELTAS]
MuyBuena=0
Buena=1
Mala=2
MuyMala=2
GrabarVueltasEntrenamiento=0
FontSize=8
[SAPI51]
Activar=0
Locutor=
Volumen=0
Velocidad=0
[CARRERA]
CuentaAtras=10
PausaSalidasLanzadas=3
AvisoSalida=3
TerminarCarrera=120
LemansCronoPrimerCoche=1
MinimoVuelta=10
Duracion=300
ModoSalida=0
ModoClasificacion=0
VueltasRapidasClasificacion=1
VueltasRapidasMetodo=0
VueltasRapidasConsecutivas=0
[COLORES]
Fondo=clBackground
Texto=clYellow
PrimerPuesto=clRed
VueltaRapida=clBlue
ListaPilotos=$00FFF7F7
CronoActivo=clNavy
CronoPausa=clGreen
CronoDetenido=clRed
[VETRA]
Comm=1
AlertaPuente=270
Activar=0
UsarCrono=1
AutoReset=0
[REMOTO]
Activar=0
Puerto=5000
Usuario=Dravu
Password=@PASSWORD@
[RICINO]
Activar=0
Puerto=/dev/ttyUSB0
[Crononet]
Puerto=2008
ImpinjServer=
ImpinjPort=8080
ImpinjUsr=
ImpinjPwd=
Activar=0
ClientesPermitidos=
[KOLVAR_SERIAL]
Activar=0
Puerto=/dev/ttyUSB0
[KOLVAR_LAN]
Puerto=5001
Servidor=127.0.0.1
Activar=0
[MRC]
Activar=0
Puerto=/dev/ttyUSB0
Semaforo=0
[QUINX]
Activar=0
MostrarAlarmas=1
MostrarErrores=1
[QUINX_USB]
Activar=0
Puerto=
[AMB]
Activar=0
Puerto=
MinHit=0
AvisoHit=0
AvisoNoise=0
AvisoStrength=0
[AMB9200]
Activar=0
Puerto=
[AMBP3]
Activar=0
Host=
ResendControl=1
DecoderDetection=1
[KyoshoICTag]
Activar=0
Puerto=
[Robitronic]
Activar=0
Puerto=
TipoConexion=RS232
[EZLap]
Activar=0
Puerto=
TipoConexion=RS232
[Qelm]
Activar=0
Puerto=
[USec]
Activar=0
Puerto=
[DCD]
Activar=0
Puerto=
[ParsiDecoder]
Activar=0
Puerto=
[SpeedTransponder]
Activar=0
Puerto=
[SLOT]
Activar=0
Puerto=LPT1
PausaMuestras=1
ModoSPP=0
ModoECP=0
ActivarSG=1
Pin2=
[SONDREVO]
FPS=25
PathColor=clYellow
Enabled=0
ShowPath=0
Embedded=1
)INI";

// The file as "[section]" and raw "key=value" lines, in file order.
QStringList Lineas(const QByteArray &bytes)
{
    // Blank lines are dropped, so the line break that ends a file adds no entry, and a CRLF file
    // compares equal to kDefectos, whose raw string breaks lines with a bare LF. A key with an
    // empty value stays, as "Logo=" is not an empty line.
    QStringList lineas;
    for (const QString &l : QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r?\n"))))
        if (!l.isEmpty())
            lineas << l;
    return lineas;
}

}  // namespace

// Loads an empty file, so the settings hold their defaults, then compares the saved file with
// kDefectos line by line. A key added to the save, dropped from it, moved or given another default
// fails here until kDefectos follows.
TEST_F(AjustesTest, EmptyFileSavesEveryKeyWithItsDefaultInOrder)
{
    // An empty file is a valid one: the load succeeds and logs nothing at level 4, the level at
    // which the last test expects the refused vocabulary.
    ASSERT_TRUE(cargar(""));
    EXPECT_TRUE(lineasLog(4).isEmpty()) << lineasLog(4).join(QLatin1Char('\n'));
    modelo.Guardar(ini);

    // The viewer password's default, stored scrambled.
    const QStringList esperado =
        Lineas(QByteArray(kDefectos).replace("@PASSWORD@", CifrarSecreto(QStringLiteral("tamvilo")).toLatin1()));
    // The raw bytes are compared, not values read through IniFile, so order, letter case and
    // quoting count too: Primero, whose text ends in a space, must be written within quotes.
    const QStringList escrito = Lineas(dir.read(QStringLiteral("kolvar.ini")));
    // Runs to the longer of the two lists, with "<end>" standing in for the shorter one. If the
    // save stopped after 10 lines, the 11th would compare "<end>" with the key expected there; a
    // surplus line shows up the same way.
    for (qsizetype i = 0; i < std::max(esperado.size(), escrito.size()); ++i) {
        const QString e = i < esperado.size() ? esperado[i] : QStringLiteral("<end>");
        const QString w = i < escrito.size() ? escrito[i] : QStringLiteral("<end>");
        // ASSERT ends the test at the first difference, because one missing line shifts the rest
        // and would make nearly every later comparison fail as well.
        ASSERT_EQ(w, e) << "line " << i + 1;
    }
}

// Some keys are read by the load but left out of the save, so kDefectos lacks them. They must
// reach their fields, stay in the file as the user wrote them, and not be added to a file that has
// none.
TEST_F(AjustesTest, ReadOnlyKeysAreNeverWritten)
{
    cargar("[CONFIGURACION]\r\nTiempoResetEntreno=7\r\n[MRC]\r\nLightsStartDelay=1500\r\n[ORVID]\r\nActivar=0\r\n");
    EXPECT_EQ(valores->Carrera.TiempoResetEntreno.valor, 7);
    EXPECT_EQ(valores->Contadores.MRC.LightsStartDelay.valor, 1500);
    modelo.Guardar(ini);
    platform::IniFile f(ini);
    EXPECT_EQ(f.readString(QStringLiteral("CONFIGURACION"), QStringLiteral("TiempoResetEntreno")), QStringLiteral("7"));
    EXPECT_EQ(f.readString(QStringLiteral("MRC"), QStringLiteral("LightsStartDelay")), QStringLiteral("1500"));
    // These three were not in the loaded text, so finding one after the save would mean that the
    // save had written it.
    for (const char *clave : {"MaxLogSize", "MinTiempoSalidaLecturaIndividual", "MinTiempoVueltaLecturaIndividual"})
        EXPECT_FALSE(f.valueExists(QStringLiteral("CONFIGURACION"), QString::fromLatin1(clave))) << clave;
    EXPECT_FALSE(f.sectionExists(QStringLiteral("CONFIGURATION")));
    // The save adds no keys to [ORVID]: the section still holds just the one it was loaded with.
    EXPECT_EQ(f.readSection(QStringLiteral("ORVID")), QStringList{QStringLiteral("Activar")});
}

// The save edits the existing file rather than building it anew, so sections, keys and comments it
// does not know have to come through. None of the keys loaded here is in kDefectos.
TEST_F(AjustesTest, UnknownAndManagerSectionsSurviveASave)
{
    cargar("; kept comment\r\n[KOLGEST_LOG_FILE]\r\nFichero=gestor.log\r\n[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n"
           "MultiInstancia=1\r\nClaveFutura=abc\r\n[PRUEBAS_RECIENTES]\r\n1=c:\\x.krc\r\n[LISTA_CLASIFICACION]\r\n"
           "OrdenColumnas=1,2,3\r\n");
    modelo.Guardar(ini);
    platform::IniFile f(ini);
    EXPECT_EQ(f.readString(QStringLiteral("KOLGEST_LOG_FILE"), QStringLiteral("Fichero")), QStringLiteral("gestor.log"));
    // The backslash stays because this key is not one the save writes; a sound path that the save
    // does write comes back with "/", as the next test shows.
    EXPECT_EQ(f.readString(QStringLiteral("PRUEBAS_RECIENTES"), QStringLiteral("1")), QStringLiteral("c:\\x.krc"));
    EXPECT_EQ(f.readString(QStringLiteral("LISTA_CLASIFICACION"), QStringLiteral("OrdenColumnas")),
              QStringLiteral("1,2,3"));
    // The unknown keys keep their order at the head of the section, and the keys that the save
    // adds to [CONFIGURACION] come after them.
    EXPECT_EQ(f.readSection(QStringLiteral("CONFIGURACION")).mid(0, 3),
              (QStringList{"CarpetaDatos", "MultiInstancia", "ClaveFutura"}));
    EXPECT_TRUE(dir.read(QStringLiteral("kolvar.ini")).startsWith("; kept comment"));
}

// Checks the round trip in two ways: a second load and save must give the same bytes, and chosen
// keys must hold the expected text. The first check alone would miss a value lost in the first
// load, since its default would then be saved twice alike.
TEST_F(AjustesTest, ASaveThenALoadReproducesEverySetting)
{
    // A value other than its default for keys of every topic.
    const QByteArray personal =
        "[ALARMAS]\r\nvolumen=-2500\r\nMejorVueltaEnabled=1\r\nMejorVueltaSound=sonidos\\mejor.wav\r\n"
        "CocheNoRegistradoEnabled=0\r\n"
        "[CONFIGURACION]\r\nTiempoSiguienteCarrera=15\r\nLogoPrint=logo.png\r\nAutoPrint=2\r\nImpresora=HP\r\n"
        "ControlRuidoVueltaMs=700\r\nMostrarNumeracion=2\r\nWebLiveFileFormat=3\r\nCircuitoId=4\r\n"
        "MaxTurnoEquipos=45\r\nMargenTurnoEquipos=00:02:30\r\nAvisoTurnoEquipos=0:01:00\r\nPosicionVentanaTurno=2\r\n"
        "SegundosAlarmaFin=90\r\nTTSDecimalesLectura=1\r\nTiempoGrupoGap=1.5\r\nEnviaClasiKOLGEST=0\r\n"
        "[TEXTOS]\r\nTurnoFin=Fin %s\r\nFinCoche=Ya acaba %s\r\nPreparadosOn=0\r\nTipoLecturaClasificacion=3\r\n"
        "[SAPI51]\r\nActivar=1\r\nLocutor=Voz Uno\r\nVolumen=80\r\nVelocidad=-3\r\n"
        "[CARRERA]\r\nDuracion=5400\r\nModoSalida=1\r\nModoClasificacion=1\r\nVueltasRapidasClasificacion=3\r\n"
        "[COLORES]\r\nFondo=$00102030\r\nTexto=clWhite\r\n"
        "[PRINT]\r\nColEst=1\r\nFontSize=12\r\n"
        "[VUELTAS]\r\nBuena=1.5\r\nMuyMala=2\r\nFontSize=11\r\n"
        "[MONITOR]\r\nScreen1=0\r\nFoto=1\r\nMostrar=1\r\nLogo=logo.jpg\r\n"
        "[SONDREVO]\r\nFPS=30\r\nPathColor=clLime\r\n"
        "[REMOTO]\r\nPuerto=6000\r\nActivar=1\r\n"
        "[VETRA]\r\nComm=3\r\nAlertaPuente=90\r\n[AMB]\r\nMinHit=12\r\n[Robitronic]\r\nTipoConexion=USB\r\n"
        "[SLOT]\r\nPuerto=LPT2\r\nModoECP=1\r\nPausaMuestras=3\r\nActivarSG=0\r\n";
    cargar(personal);
    // Saving under a new name means that the values checked below were written by the save; in
    // kolvar.ini they could simply be left over from the loaded text.
    const QString primero = dir.file(QStringLiteral("primero.ini"));
    modelo.Guardar(primero);
    const QByteArray guardado = dir.read(QStringLiteral("primero.ini"));

    // Loading what was saved and saving again changes nothing.
    modelo.Cargar(primero);
    modelo.Guardar(primero);
    // Byte equality also covers number, time and colour formats: a value written in one form and
    // read back into another would change on the second save.
    EXPECT_EQ(dir.read(QStringLiteral("primero.ini")), guardado);

    // Each custom value came through.
    platform::IniFile f(primero);
    // Several rows differ from the loaded text on purpose. AvisoTurnoEquipos goes in as 0:01:00
    // and comes out as 00:01:00. ChkTiempoSiguienteCarrera was not loaded and defaults to 0, yet
    // is 1 here because TiempoSiguienteCarrera is 15. CircuitoId is found although the save spells
    // it Circuitoid, so key lookup ignores case.
    const struct { const char *seccion, *clave, *valor; } casos[] = {
        // The Windows path of the file comes back with "/".
        {"ALARMAS", "volumen", "-2500"},          {"ALARMAS", "MejorVueltaSound", "sonidos/mejor.wav"},
        {"ALARMAS", "CocheNoRegistradoEnabled", "0"}, {"CONFIGURACION", "ChkTiempoSiguienteCarrera", "1"},
        {"CONFIGURACION", "MostrarNumeracion", "2"}, {"CONFIGURACION", "WebLiveFileFormat", "3"},
        {"CONFIGURACION", "CircuitoId", "4"},     {"CONFIGURACION", "MargenTurnoEquipos", "00:02:30"},
        {"CONFIGURACION", "AvisoTurnoEquipos", "00:01:00"}, {"CONFIGURACION", "TTSDecimalesLectura", "1"},
        {"CONFIGURACION", "TiempoGrupoGap", "1.5"}, {"TEXTOS", "TurnoFin", "Fin %s"},
        {"TEXTOS", "FinCoche", "Ya acaba %s"},    {"SAPI51", "Locutor", "Voz Uno"},
        {"CARRERA", "Duracion", "5400"},          {"CARRERA", "ModoSalida", "1"},
        {"COLORES", "Fondo", "$00102030"},        {"PRINT", "FontSize", "12"},
        {"VUELTAS", "Buena", "1.5"},              {"VUELTAS", "MuyMala", "2"},
        {"MONITOR", "Mostrar", "1"},              {"SONDREVO", "PathColor", "clLime"},
        {"REMOTO", "Puerto", "6000"},             {"VETRA", "AlertaPuente", "90"},
        {"Robitronic", "TipoConexion", "USB"},    {"SLOT", "Puerto", "LPT2"},
        {"SLOT", "PausaMuestras", "3"},
    };
    // EXPECT lets the loop go on after a wrong value, and the message names section and key, so
    // one run lists every key that failed.
    for (const auto &c : casos)
        EXPECT_EQ(f.readString(QString::fromLatin1(c.seccion), QString::fromLatin1(c.clave)), QString::fromUtf8(c.valor))
            << c.seccion << "/" << c.clave;
}

// While servicios.delGestor is set, a save must not store the race rules in memory as the user's
// defaults. The same values are saved once with the flag and once without it, so the flag alone
// decides the outcome.
TEST_F(AjustesTest, RaceRulesOfAManagerRaceAreNotSavedAsDefaults)
{
    cargar("[CARRERA]\r\nModoSalida=1\r\nModoClasificacion=1\r\nVueltasRapidasClasificacion=3\r\n");
    // The values in memory now differ from the file, 0 against 1 and 1 against 3. Without a
    // difference, a save that left the keys alone and one that wrote them would look the same.
    valores->Carrera.ModoSalida = 0;
    valores->Carrera.VueltasRapidasClasificacion = 1;
    servicios.delGestor = true;
    modelo.Guardar(ini);
    EXPECT_EQ(leer(QStringLiteral("CARRERA"), QStringLiteral("ModoSalida")), QStringLiteral("1"));
    EXPECT_EQ(leer(QStringLiteral("CARRERA"), QStringLiteral("VueltasRapidasClasificacion")), QStringLiteral("3"));
    servicios.delGestor = false;
    // ModoSalida is still 0 in memory and goes into the file this time. The skipped save must
    // therefore not have recorded the value as already stored, or this one would find nothing to
    // write.
    modelo.Guardar(ini);
    EXPECT_EQ(leer(QStringLiteral("CARRERA"), QStringLiteral("ModoSalida")), QStringLiteral("0"));
}

// With EnArranque set, Guardar must return without touching the file, neither its content nor its
// mode.
TEST_F(AjustesTest, NothingIsSavedWhileStartingUp)
{
    // The file holds a single key, so a save that did run would add the missing ones and change
    // the bytes.
    cargar("[CARRERA]\r\nDuracion=60\r\n");
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    const QByteArray antes = dir.read(QStringLiteral("kolvar.ini"));
    EnArranque = true;
    modelo.Guardar(ini);
    // EnArranque is a global: left true, it would keep later tests in the same process from
    // saving. It is put back before the checks.
    EnArranque = false;
    EXPECT_EQ(dir.read(QStringLiteral("kolvar.ini")), antes);
    EXPECT_TRUE(QFile::permissions(ini) & QFileDevice::ReadOther);
}

// Two cases of file mode: an existing file keeps the mode it had, even when group and others may
// read it, while a file that the save creates gets no read access for them.
TEST_F(AjustesTest, ASaveKeepsTheFileModeAndANewFileIsForItsOwnerOnly)
{
    cargar("");
    const QFileDevice::Permissions compartido = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(ini, compartido);
    modelo.Guardar(ini);
    // The file was empty before the save, so finding UltimaSesion proves that it was really
    // written, and that the mode below is the one left after a write.
    EXPECT_TRUE(leer(QStringLiteral("CONFIGURACION"), QStringLiteral("UltimaSesion")) != QStringLiteral("<none>"));
    // On Unix, Qt also reports the rights of the user running the program as ReadUser and
    // WriteUser. They were not part of what was set, so they are masked out before comparing.
    EXPECT_EQ(QFile::permissions(ini) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), compartido);
    const QString nuevo = dir.file(QStringLiteral("nuevo.ini"));
    modelo.Guardar(nuevo);
    EXPECT_FALSE(QFile::permissions(nuevo) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

// The manager runs beside on the same file. Every key the save writes is one the load took from the file, so a save
// of what was loaded leaves each key as the other program changed it since; only the bookkeeping keys, which no
// load reads, are written again.
TEST_F(AjustesTest, ASaveOfUnchangedSettingsLeavesEveryKeyAsAnotherProgramChangedIt)
{
    // The complete file as a save writes it, read at start-up.
    const QByteArray completo =
        QByteArray(kDefectos).replace("@PASSWORD@", CifrarSecreto(QStringLiteral("tamvilo")).toLatin1());
    // The load comes before the other program's change, so the settings remember the values
    // without "~" while the file below has them with it.
    ASSERT_TRUE(cargar(Lineas(completo).join(QStringLiteral("\r\n")).toUtf8() + "\r\n"));
    QStringList otro = Lineas(dir.read(QStringLiteral("kolvar.ini")));
    // Every key line gets a trailing "~", so Duracion=300 becomes Duracion=300~, which is no plain
    // number. The save can keep such text only by leaving the line alone, not by parsing it and
    // writing it back. Section lines are skipped, as a changed header would no longer be the same
    // section.
    for (QString &linea : otro)
        if (!linea.startsWith(QLatin1Char('[')))
            linea += QStringLiteral("~");
    dir.write(QStringLiteral("kolvar.ini"), (otro.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

    modelo.Guardar(ini);
    const QStringList escrito = Lineas(dir.read(QStringLiteral("kolvar.ini")));
    // Equal length means that no line was added or removed. It also guards the loop below, which
    // uses one index for both lists.
    ASSERT_EQ(escrito.size(), otro.size());
    QStringList reescritas;
    for (qsizetype i = 0; i < otro.size(); ++i)
        if (escrito[i] != otro[i])
            reescritas << escrito[i];
    // Just these two lines lost their "~". The password line kept its own, so an unchanged
    // password that is already scrambled is not written again.
    EXPECT_EQ(reescritas, (QStringList{QStringLiteral("UltimaSesion=20240315"), QStringLiteral("LapCounterIndex=0")}));
}

// Only what the user changed goes in; what another program changed meanwhile stays, the language among them.
TEST_F(AjustesTest, ASaveWritesTheChangedSettingsOverAnotherProgramsFile)
{
    // Three states meet in this test: what was loaded, what the file holds now, and what is in
    // memory. A key is written when memory differs from what was loaded; where only the file
    // differs, the file wins.
    ASSERT_TRUE(cargar("[CONFIGURACION]\r\nIdioma=es\r\nSoloPilotosActivos=1\r\nTiempoSiguienteCarrera=0\r\n"
                       "[CARRERA]\r\nDuracion=300\r\n"));
    dir.write(QStringLiteral("kolvar.ini"), "; el gestor\r\n[CONFIGURACION]\r\nIdioma=en_US\r\nSoloPilotosActivos=0\r\n"
                                            "TiempoSiguienteCarrera=0\r\n[CARRERA]\r\nDuracion=300\r\n");
    // Of the loaded values only this one changes, from 0 to 20. The field belongs to Carrera, but
    // its key is in [CONFIGURACION], where the check below looks for it.
    valores->Carrera.TiempoSiguienteCarrera = 20;
    modelo.Guardar(ini);
    // Memory still holds "es", the value loaded, so the save takes the language as unchanged and
    // does not put it back over en_US.
    EXPECT_EQ(leer(QStringLiteral("CONFIGURACION"), QStringLiteral("Idioma")), QStringLiteral("en_US"));
    EXPECT_EQ(leer(QStringLiteral("CONFIGURACION"), QStringLiteral("SoloPilotosActivos")), QStringLiteral("0"));
    EXPECT_EQ(leer(QStringLiteral("CONFIGURACION"), QStringLiteral("TiempoSiguienteCarrera")), QStringLiteral("20"));
    // The other program's comment and key order remain, so the save worked on the file as it is
    // now and not on a copy kept from the load.
    EXPECT_TRUE(dir.read(QStringLiteral("kolvar.ini")).startsWith("; el gestor\r\n[CONFIGURACION]\r\nIdioma=en_US\r\n"));
}

TEST_F(AjustesTest, TheReaderPasswordIsStoredScrambledAndOlderClearFilesStillRead)
{
    // The password contains "=" and a non-ASCII letter: the line must be split at its first "="
    // only, and the text must survive scrambling and reading back.
    cargar("[Crononet]\r\nImpinjPwd=s3cr=t ñ\r\n");
    EXPECT_EQ(valores->Contadores.CronoNet.ImpinjPwd.valor, QStringLiteral("s3cr=t ñ"));
    // The user changed nothing, yet this key is rewritten: a password found in clear is replaced
    // by its scrambled form at the next save, unlike other unchanged keys.
    modelo.Guardar(ini);
    const QString almacenado = leer(QStringLiteral("Crononet"), QStringLiteral("ImpinjPwd"));
    EXPECT_TRUE(almacenado.startsWith(MarcaSecreto)) << almacenado;
    // Searches the whole file, so a clear copy left beside the scrambled one would fail too.
    EXPECT_FALSE(dir.read(QStringLiteral("kolvar.ini")).contains("s3cr"));
    modelo.Cargar(ini);
    EXPECT_EQ(valores->Contadores.CronoNet.ImpinjPwd.valor, QStringLiteral("s3cr=t ñ"));
    EXPECT_TRUE(log.filter(QStringLiteral("s3cr")).isEmpty());
}

// The viewer logon: defaults as the viewer sends them; the password stored scrambled, a clear one still read, an
// empty one kept empty (the open service).
TEST_F(AjustesTest, TheViewerLogonIsStoredWithAScrambledPassword)
{
    // With no [REMOTO] section, both fields take their defaults. The password default matters for
    // the last step, where an empty password must not turn back into it.
    cargar("");
    EXPECT_EQ(valores->Remoto.Usuario.valor, QStringLiteral("Dravu"));
    EXPECT_EQ(valores->Remoto.Password.valor, QStringLiteral("tamvilo"));
    cargar("[REMOTO]\r\nUsuario=ab\r\nPassword=xyz ñ\r\n");
    EXPECT_EQ(valores->Remoto.Usuario.valor, QStringLiteral("ab"));
    EXPECT_EQ(valores->Remoto.Password.valor, QStringLiteral("xyz ñ"));
    modelo.Guardar(ini);
    EXPECT_TRUE(leer(QStringLiteral("REMOTO"), QStringLiteral("Password")).startsWith(MarcaSecreto));
    EXPECT_FALSE(dir.read(QStringLiteral("kolvar.ini")).contains("xyz"));
    modelo.Cargar(ini);
    EXPECT_EQ(valores->Remoto.Password.valor, QStringLiteral("xyz ñ"));
    // An emptied password has to be stored as a key with no value. If the save dropped the key,
    // the load would take it as missing and bring the default back.
    valores->Remoto.Password = QString();
    modelo.Guardar(ini);
    modelo.Cargar(ini);
    // QString() compares equal to an empty string, so this holds whether the load leaves the value
    // null or empty.
    EXPECT_EQ(valores->Remoto.Password.valor, QString());
}

// DescifrarSecreto has to tell its own output from text that a user typed. Whatever is not the
// marker followed by valid digits comes back unchanged, which is what keeps older files with clear
// passwords readable.
TEST(Secretos, MarkedFormsAreTellableFromTypedPasswords)
{
    const struct { const char *almacenado; const char *clave; } casos[] = {
        {"", ""},                   // no password
        {"plain", "plain"},         // an older file, as typed
        {"{kvs}zz", "{kvs}zz"},     // marker but not scrambled digits: as typed
        {"{kvs}ABC", "{kvs}ABC"},   // odd number of digits: as typed
    };
    for (const auto &c : casos)
        EXPECT_EQ(DescifrarSecreto(QString::fromUtf8(c.almacenado)), QString::fromUtf8(c.clave)) << c.almacenado;
    // The second password is the marker itself: scrambled, it gets a marker of its own in front,
    // so reading it back removes one layer and gives "{kvs}" again. The third has spaces and a
    // letter that takes two bytes in UTF-8.
    for (const char *clave : {"a", "{kvs}", "contraseña larga con espacios"}) {
        const QString cifrada = CifrarSecreto(QString::fromUtf8(clave));
        EXPECT_NE(cifrada, QString::fromUtf8(clave));
        EXPECT_EQ(DescifrarSecreto(cifrada), QString::fromUtf8(clave));
    }
    // An empty password gets no marker, which is why kDefectos has a bare "ImpinjPwd=".
    EXPECT_EQ(CifrarSecreto(QString()), QString());
}

// A vocabulary that cannot be loaded leaves an empty list in memory. The save must tell this from
// a list that is really empty, or it would wipe the user's file.
TEST_F(AjustesTest, AnUnreadableVocabularyIsReportedAndSavesLeaveIt)
{
    // Over the size a settings file may have: the load refuses it aloud, and a save never writes an empty list over it.
    const QByteArray vocabulario = "[English]\r\nvuelta=lap\r\n" + QByteArray("[L]\r\nvuelta=v\r\n").repeated(300000);
    // The repeated block is 15 bytes long, so 300000 of them make 4,500,000 bytes, over the 4 MB
    // limit named in the log. The file starts with a valid [English] section, so its size is the
    // reason for the refusal.
    dir.write(QStringLiteral("ttslanguages.ini"), vocabulario);
    CarpetaAplicacion = dir.folder();
    // The guard clears the global folder however the test ends. ASSERT_EQ below returns from the
    // function when it fails, and a plain reset on the last line would then be skipped, leaving
    // later tests with this folder.
    const auto restaurar = qScopeGuard([] { CarpetaAplicacion.clear(); });
    // Set before the load, so that what fichero reports reaches the same log, written as level,
    // "|" and text.
    fichero.setLog([this](const QString &t, int nivel) { log << QStringLiteral("%1|%2").arg(nivel).arg(t); });
    // The load returns false although kolvar.ini itself is fine; the refused vocabulary is enough.
    EXPECT_FALSE(cargar("[CONFIGURACION]\r\nDebugMode=0\r\n"));
    const QStringList errores = lineasLog(4).filter(QStringLiteral("ttslanguages.ini"));
    ASSERT_EQ(errores.size(), 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errores[0].contains(QStringLiteral("larger than 4 MB"))) << errores[0].toStdString();
    // Not even [English], which stands first in the file, was taken: the refusal leaves no partial
    // list.
    EXPECT_TRUE(modelo.IdiomasVoz().Idiomas().empty());
    modelo.Guardar(ini);
    // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both byte arrays, several
    // megabytes of them, on failure.
    EXPECT_TRUE(dir.read(QStringLiteral("ttslanguages.ini")) == vocabulario);
}
