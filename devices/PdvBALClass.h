#pragma once
// The generic scale protocol and the base of the scale families: it asks the
// scale for a weight (ENQ), reads the answer from the port and turns it into
// a weight. Besides real weights a reading gives these special values:
//    0  empty answer, or a weight field that cannot be read and does not begin
//       with a known letter
//   -1  the field begins with "I" (unstable); also "no weight yet" of the wait loop
//   -2  the field begins with "N" (negative)
//   -9  reading from the port or interpreting the answer failed
//  -10  the field begins with "S" (overload)
// Beside the weight the reading keeps whether the answer held a weight at
// all (RespostaNaoEPeso): a field out of the weight's grammar, a frame
// without a weight field or a frame cut off before its end read as one of
// the values above (0; the Toledo 2090's -9) and are marked, so the caller
// can tell them from an empty scale (0 too) and from a silent one (an empty
// answer, not marked).
// Every reading is bounded by its time-out and keeps the window alive: the
// port is read in short slices and, between them, the pending events other
// than user input (paints, timers, sockets) are processed. Keys and clicks
// wait in the queue until the reading ends, so nothing the operator does can
// close the port or start another reading in the middle of one.

#include <QByteArray>
#include <QString>

#include <optional>

class QObject;
class TPdvDevice;

class TPdvBALClass {
public:
    // `dono` must be the TPdvBAL component; any other owner raises Excecao.
    explicit TPdvBALClass(QObject* dono);
    virtual ~TPdvBALClass();
    TPdvBALClass(const TPdvBALClass&) = delete;
    TPdvBALClass& operator=(const TPdvBALClass&) = delete;

    // Wait loop: asks (when `solicitar`) and reads until a reading other than
    // -1 arrives or the time-out passes; -1 when time ran out.
    virtual double EsperarPeso(int MillisecTimeOut, bool solicitar);
    virtual void Ativar();
    virtual void Desativar();
    // Purges the port input and sends ENQ.
    virtual void SolicitarPeso();
    // Reads one answer within the time-out into UltimaResposta and its weight
    // into UltimoPesoLido; a failure gives -9 and is not passed on.
    virtual void LeSerial(int MillisecTimeOut);
    // One weight reading.
    virtual double LePeso(int MillisecTimeOut);
    // Turns an answer into a weight (the generic rule uses PosIni and PosFim).
    virtual double InterpretarRepostaPeso(const QByteArray& resposta);

    TPdvDevice* Device() const { return fpDevice; }
    bool Ativo() const { return fpAtivo; }
    QString ModeloStr() const { return fpModeloStr; }
    double UltimoPesoLido() const { return fpUltimoPesoLido; }
    void setUltimoPesoLido(double peso) { fpUltimoPesoLido = peso; }
    QByteArray UltimaResposta() const { return fpUltimaResposta; }
    void setUltimaResposta(const QByteArray& resposta) { fpUltimaResposta = resposta; }
    // Trace file; empty: no trace. A relative name lies in the current folder.
    QString ArqLOG() const { return fpArqLOG; }
    void setArqLOG(const QString& arquivo) { fpArqLOG = arquivo; }
    int PosIni() const { return fpPosIni; }
    void setPosIni(int posicao) { fpPosIni = posicao; }
    int PosFim() const { return fpPosFim; }
    void setPosFim(int posicao) { fpPosFim = posicao; }

    // --- byte-string helpers shared by the families (positions count from 1)
    // The bytes of `texto` from position `inicio` on, at most `quantidade`
    // of them (a position below 1 counts as 1).
    static QByteArray Copia(const QByteArray& texto, qsizetype inicio, qsizetype quantidade);
    // Position of the first `parte` at or after position `desde`; 0 when none.
    static qsizetype Posicao(const QByteArray& parte, const QByteArray& texto, qsizetype desde = 1);
    // The byte at a position; 0 outside the text.
    static char ByteEm(const QByteArray& texto, qsizetype posicao);
    // Without the blanks and control bytes (up to 32) at both ends.
    static QByteArray Aparar(const QByteArray& texto);
    // Every "." and "," becomes the decimal separator (the comma).
    static QByteArray TrocarSeparador(const QByteArray& campo);
    // Decimal text ("1,25", " -0,5", ",5"): blanks around, a sign, digits with
    // at most one comma. False for anything else ("1,5E3", "1,2,5", "1 250",
    // "inf"): a field out of this grammar is no weight.
    static bool LerDecimal(const QByteArray& campo, double& valor);
    // Integer text (blanks before, a sign, digits, within 32 bits).
    static bool LerInteiro(const QByteArray& campo, long long& valor);
    // The number rule: separators made commas; with a comma a decimal number,
    // otherwise an integer divided by `divisor`; when that fails, the first
    // letter of the trimmed field ("I" -1, "N" -2, "S" -10 when `comS`), else 0.
    static double AplicarRegraNumero(const QByteArray& campo, int divisor = 1000, bool comS = true);
    // The value of a field that could not be converted (the letters above).
    static double PesoDaLetra(const QByteArray& campo, bool comS = true);
    // The number rule that also tells a field that is no weight at all:
    // neither a number of the grammar nor a known letter (an empty field
    // too) gives std::nullopt. AplicarRegraNumero reads that as 0.
    static std::optional<double> PesoDoCampo(const QByteArray& campo, int divisor = 1000, bool comS = true);
    // The latest answer read from the port was not empty and held no weight
    // (see above). Cleared at the start of each answer read from the port.
    bool RespostaNaoEPeso() const { return fpRespostaNaoEPeso; }
    // The reply to the latest request. A reply that came too late for an
    // earlier request is still on the line when the next weight is asked,
    // before the new reply: when the answer holds more than one whole frame
    // (a frame ends at ETX or at a line end, CR or LF, the end bytes in a row
    // belonging to it), the last whole one and the bytes after it. An answer
    // with one frame or no end byte comes back as it is.
    static QByteArray UltimoQuadro(const QByteArray& resposta);
    // Control bytes written by name: 02 "[STX]", 05 "[ENQ]", others "[n]".
    static QByteArray Traduzir(const QByteArray& dados);

protected:
    // Appends an entry (and CR LF) to ArqLOG; `traduzir` names the control
    // bytes. Write errors are ignored.
    void GravaLog(const QByteArray& texto, bool traduzir = false) const;
    // " - hh:nn:ss:zzz" of the machine's clock.
    static QByteArray Hora();
    // The closing line of a reading.
    QByteArray LinhaDoPeso() const;
    // Reads from the port for at most `MillisecTimeOut`: up to and including
    // `terminador` when it is given; otherwise whatever arrives until the
    // line goes quiet. Short or empty when time runs out. XON and XOFF
    // (flow control, never weight) are left out.
    QByteArray LerDaPorta(int MillisecTimeOut, const QByteArray& terminador = {});
    // The number rule of AplicarRegraNumero for the answer being read: a
    // field that is no weight marks the answer (RespostaNaoEPeso) and reads 0.
    double PesoDaResposta(const QByteArray& campo, int divisor = 1000, bool comS = true);
    // Marks the answer being read as no weight; gives `peso` back (the
    // family's value for it).
    double NaoEPeso(double peso = 0) {
        fpRespostaNaoEPeso = true;
        return peso;
    }
    // Pause that keeps the window alive (user input waits).
    static void Pausar(int milissegundos);

    TPdvDevice* fpDevice = nullptr;
    bool fpAtivo = false;
    QString fpModeloStr;
    // Every frame of the family begun with STX ends with ETX or CR (the
    // named families; the generic one reads by positions whatever comes). A
    // frame still open when the reading's time runs out was cut off (the
    // scale went away mid-frame): it is no weight.
    bool fpQuadroTemFim = false;
    double fpUltimoPesoLido = 0;
    QByteArray fpUltimaResposta;
    bool fpRespostaNaoEPeso = false;
    QString fpArqLOG;
    int fpPosIni = 0;
    int fpPosFim = 0;
};
