/*
 * Sends an NF-e correction letter (CC-e) and turns the authoriser's answer into a TRespostaCCe.
 * The event's texts are prepared first, with accents removed unless the indicator is 1, then sent
 * over SOAP with the settings read from the ini file. instalarEnvioCCe must run before a sender is
 * requested from the factory it registers.
 */
#include "fiscal/EnvioCCe.h"

#include "fiscal/ConfiguracaoNFCe.h"
#include "fiscal/ReenvioNFCe.h"
#include "platform/nfe/EventoNFe.h"
#include "fiscal/RelCCe.h"

#include <QDir>

namespace {

// Decomposition splits "ç" into "c" plus a mark, and dropping the marks turns "correção" into
// "correcao". "§" and "º" have no canonical decomposition, so they are replaced beforehand.
QString semAcentos(QString t) {
    t.replace(QStringLiteral("§"), QStringLiteral("paragrafo")).replace(QStringLiteral("º"), QStringLiteral("o"));
    const QString d = t.normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing) r += c;
    return r;
}

} // namespace

// Line breaks become blanks, giving the condition of use as one line.
QString condicaoDeUsoDoEvento(int indicadorAcentuacao) {
    const QString t = condicaoDeUsoCCe().split(QLatin1Char('\n')).join(QLatin1Char(' '));
    return indicadorAcentuacao == 1 ? t : semAcentos(t);
}

QString correcaoDoEvento(const QString& correcao, int indicadorAcentuacao) {
    const QString t = correcao.trimmed();
    return indicadorAcentuacao == 1 ? t : semAcentos(t);
}

TEnvioCCeSoap::TEnvioCCeSoap(QString arquivoIni, QString pastaInstalacao)
    : arquivoIni_(std::move(arquivoIni)), pasta_(std::move(pastaInstalacao)) {}

TRespostaCCe TEnvioCCeSoap::enviar(const TEventoCCe& ev) {
    TAmbienteReenvio ambiente;
    ambiente.autorizadorNFCe = ev.autorizador;
    ambiente.ambienteNFe = ev.ambiente;
    nfe::EventoCartaCorrecao e;
    e.chave = ev.chave.trimmed();
    // An event without a valid date takes the computer's current time.
    e.dataHora = ev.dataHora.isValid() ? ev.dataHora : QDateTime::currentDateTime();
    e.sequencia = ev.sequencia;
    e.correcao = correcaoDoEvento(ev.correcao, ev.indicadorAcentuacao);
    e.condicaoDeUso = condicaoDeUsoDoEvento(ev.indicadorAcentuacao);
    e.tpAmb = tpAmbDoAmbiente(ev.ambiente);
    nfe::TEnvioEventoSoap envio(lerConfiguracaoNFCe(arquivoIni_, pasta_, ev.proxy, ev.proxyUsuario, ev.proxySenha));
    const nfe::RespostaEvento r = envio.enviarCartaCorrecao(e, autorizadorDoEnvio(ambiente));
    TRespostaCCe resp;
    // No answer came back: status 1001 is set here, not by the authoriser, and the message carries
    // the failure text.
    if (!r.respondeu()) {
        resp.status = 1001;
        resp.mensagem = r.falha;
        return resp;
    }
    resp.status = r.cStat;
    if (r.registrado()) {
        resp.mensagem = r.xMotivo;
        resp.protocolo = r.nProt;
        // A registration date that does not parse is passed on as received.
        const QDateTime registro = QDateTime::fromString(r.dhRegEvento, Qt::ISODate);
        resp.dataHoraRegistro =
            registro.isValid() ? registro.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : r.dhRegEvento;
        resp.xml = QString::fromUtf8(r.procEvento);
        return resp;
    }
    resp.mensagem = QString::number(r.cStat) + QStringLiteral(" - ") + r.xMotivo;
    // Status 573 reports a duplicate event, so the user is told to pick the next sequence number.
    if (r.cStat == 573)
        resp.mensagem += QStringLiteral("\r\rJá existe uma carta de correção com o número %1 para esta nota: "
                                        "escolha o número seguinte.")
                             .arg(ev.sequencia);
    return resp;
}

// The folder is captured by value, so the factory can outlive the caller's string.
void instalarEnvioCCe(const QString& pastaInstalacao) {
    definirFabricaEnvioCCe([pastaInstalacao]() -> std::unique_ptr<IEnvioCCe> {
        return std::make_unique<TEnvioCCeSoap>(QDir(pastaInstalacao).filePath(QStringLiteral("NFCe.ini")),
                                               pastaInstalacao);
    });
}
