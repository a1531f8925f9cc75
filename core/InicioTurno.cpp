#include "core/InicioTurno.h"

#include "core/ComparacaoCodigos.h"
#include "core/Configuracoes.h"
#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/Permissoes.h"
#include "core/PerfilInstalacao.h"
#include "core/RestauracaoVenda.h"
#include "core/Senha.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "core/NumeracaoMaxMaisUm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTime>
#include <QtDebug>

// --- services of other parts ---------------------------------------------------------

namespace {
IComponenteNFe* componenteNFe = nullptr;
ICaminhoCatraca* caminhoCatraca = nullptr;
} // namespace

IComponenteNFe* definirComponenteNFe(IComponenteNFe* componente) {
    IComponenteNFe* anterior = componenteNFe;
    componenteNFe = componente;
    return anterior;
}

void configurarCSCNoComponenteNFe(const QString& idCSC, const QString& csc) {
    if (componenteNFe) componenteNFe->configurarCSC(idCSC, csc);
}

ICaminhoCatraca* definirCaminhoCatraca(ICaminhoCatraca* caminho) {
    ICaminhoCatraca* anterior = caminhoCatraca;
    caminhoCatraca = caminho;
    return anterior;
}

QString caminhoXMLDaCatraca() { return caminhoCatraca ? caminhoCatraca->getCaminhoXML() : QString(); }

// --- rules of the shift start -----------------------------------------------------------

QString velocidadePadraoBalanca(const QString& marca) {
    const QString m = marca.toUpper();
    if (m == u"TOLEDO") return QStringLiteral("9600");
    if (m == u"TOLEDOPRIXIII") return QStringLiteral("4800");
    if (m == u"TOLEDO2400") return QStringLiteral("2400");
    return {};
}

Currency valorDaAberturaDigitado(const QString& texto) {
    QString limpo;
    for (const QChar c : texto)
        if (c.isDigit() || c == u',') limpo += c;
    // Digits only from 0 to 9 (other scripts' digits are not numbers here).
    static const QRegularExpression numero(QStringLiteral("^[0-9]+(,[0-9]*)?$|^,[0-9]+$"));
    // The till's fund is money in the drawer: kept at the cent, rounded once
    // on the typed digits (12,345 is 12,35; 0,00495 is 0,00), so the stored
    // row, the receipt and the till's totals carry the same amount.
    std::optional<Currency> valor;
    if (numero.match(limpo).hasMatch())
        if (const std::optional<QString> centavos = decimal::arredondarTexto(QString(limpo).replace(u',', u'.'), 2))
            valor = Currency::deTexto(*centavos);
    if (!valor) throw Excecao(QStringLiteral("'%1' não é um valor numérico válido").arg(limpo));
    return texto.contains(QLatin1Char('-')) ? -*valor : *valor;
}

int reservarNumeroCaixa(db::Conexao& conexao) {
    db::Query q(conexao);
    db::Transacao transacao(conexao);
    const int numero = inserirComMaxMaisUm(q, QStringLiteral("AbreCupom"), QStringLiteral("cd_Caixa"),
                                           QStringLiteral("dsStatus"), QStringLiteral(":STATUS"),
                                           [](db::Query& insercao) {
                                               insercao.param(QStringLiteral("STATUS"), QStringLiteral("R"));
                                           });
    transacao.confirmar();
    return numero;
}

QString numeroCaixaDaInstalacao(db::Conexao& conexao, const QString& quorvel) {
    const QString numero = ArquivoIni::lerTexto(quorvel, QStringLiteral("CAIXA"), QStringLiteral("numero"));
    if (!numero.isEmpty()) return formatarNumeroCaixa(numero);

    ArquivoIni ini(quorvel);
    ini.conferirGravacao();
    const QString proximo = formatarNumeroCaixa(QString::number(reservarNumeroCaixa(conexao)));
    ini.gravar(QStringLiteral("CAIXA"), QStringLiteral("numero"), proximo);
    ini.salvar();
    return proximo;
}

QString atualizarPromocoes(db::Conexao& conexao, const QDate& data) {
    try {
        db::Query q(conexao);
        db::Transacao transacao(conexao);
        // The mark as another program may write it: 'n', 'N ' and NULL are
        // off, any other mark on (read as a promotion only when 'S').
        q.setSQL(QStringLiteral("Update ItePromocao set dsPromocao = 'S' "
                                "Where dtInicio <= :DTINICIO and UPPER(RTRIM(COALESCE(dsPromocao, 'N'))) = 'N' "
                                "and vlPreco > 0"));
        q.param(QStringLiteral("DTINICIO"), data);
        q.execSQL();
        q.setSQL(QStringLiteral("Update ItePromocao set dsPromocao = 'N', dtInicio = NULL, dtFim = NULL, "
                                "vlPreco = :VLPRECO Where dtfim < :DTFIM and UPPER(RTRIM(COALESCE(dsPromocao, 'N'))) <> 'N' "
                                "and vlPreco > 0"));
        q.param(QStringLiteral("VLPRECO"), Currency());
        q.param(QStringLiteral("DTFIM"), data);
        q.execSQL();
        transacao.confirmar();
        return {};
    } catch (const std::exception& e) {
        const QString motivo = mensagemDe(e);
        return motivo.isEmpty() ? QStringLiteral("falha desconhecida") : motivo;
    }
}

TSituacaoTurno lerSituacaoTurno(db::Conexao& conexao, const QString& numeroCaixa, const QDate& data,
                                const QString& codigoOperador) {
    TSituacaoTurno s;
    bool ok = false;
    const int caixa = numeroCaixa.trimmed().toInt(&ok);
    // This till as its opening and its till rows are written (a number below
    // 1 in Quorvel.ini too): another number would read another till's rows.
    const int esteCaixa = ok ? caixa : 0;
    bool operadorOk = false;
    const int operador = codigoOperador.trimmed().toInt(&operadorOk);

    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select * From AbreCupom {NOLOCK} "
                            "Where cd_Caixa = :CAIXA and dtCaixa = :DATA and cdPessoa = :OPERADOR "));
    q.param(QStringLiteral("CAIXA"), esteCaixa);
    q.param(QStringLiteral("DATA"), data);
    if (operadorOk)
        q.param(QStringLiteral("OPERADOR"), operador);
    else
        q.paramNulo(QStringLiteral("OPERADOR"));
    q.open();
    s.aberturaNesteCaixa = !q.eof();
    q.close();

    q.setSQL(QStringLiteral("Select cdPessoa,cdTurno,dsStatus,cd_Caixa From AbreCupom "
                            "Where cdPessoa = :OPERADOR and dtCaixa = :DATA Order By cdTurno "));
    if (operadorOk)
        q.param(QStringLiteral("OPERADOR"), operador);
    else
        q.paramNulo(QStringLiteral("OPERADOR"));
    q.param(QStringLiteral("DATA"), data);
    q.open();
    if (q.eof()) {
        s.vTurno = QStringLiteral("1");
        return s;
    }
    // The shift is the operator's of the day, kept apart per till by the
    // closing's sums (till, shift). This till's last shift, open, goes on. Else
    // the last shift of the day: closed when this till's row of it is (the
    // partial closing here ends it here, and the next one sums only what
    // comes after), or when every row of it is; the same shift still open
    // only on another till goes on here. Rows of one shift number come in
    // whatever order the engine returns them.
    int ultimo = 0;
    bool fechado = false;
    bool fechadoAqui = false;
    int abertoAqui = 0;
    for (; !q.eof(); q.next()) {
        const int turno = q.campo(QStringLiteral("cdTurno")).asInteger();
        const bool esteFechado = mesmoCodigo(q.campo(QStringLiteral("dsStatus")).asString(), QStringLiteral("F"));
        const bool aqui = q.campo(QStringLiteral("cd_Caixa")).asInteger() == esteCaixa;
        if (turno != ultimo) fechadoAqui = false;
        fechado = turno == ultimo ? fechado && esteFechado : esteFechado;
        fechadoAqui = fechadoAqui || (aqui && esteFechado);
        if (aqui) abertoAqui = esteFechado ? 0 : turno;
        ultimo = turno;
    }
    q.close();
    if (abertoAqui > 0) {
        s.ultimoTurnoFechado = false;
        s.vTurno = QString::number(abertoAqui);
        return s;
    }
    s.ultimoTurnoFechado = fechado || fechadoAqui;
    s.vTurno = QString::number(s.ultimoTurnoFechado ? ultimo + 1 : ultimo);
    return s;
}

std::optional<QDate> dataDoTurnoDaVespera(db::Conexao& conexao, const QString& numeroCaixa, const QDate& hoje,
                                          const QString& codigoOperador) {
    bool ok = false;
    const int caixa = numeroCaixa.trimmed().toInt(&ok);
    bool operadorOk = false;
    const int operador = codigoOperador.trimmed().toInt(&operadorOk);
    if (!ok || !operadorOk) return std::nullopt;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select COUNT(*) From AbreCupom {NOLOCK} Where cdPessoa = :OPERADOR and dtCaixa = :HOJE"));
    q.param(QStringLiteral("OPERADOR"), operador);
    q.param(QStringLiteral("HOJE"), hoje);
    q.open();
    const bool temTurnoHoje = !q.eof() && q.campo(0).asInteger() > 0;
    q.close();
    if (temTurnoHoje) return std::nullopt;
    const QDate vespera = hoje.addDays(-1);
    q.setSQL(QStringLiteral("Select COUNT(*) From AbreCupom {NOLOCK} Where cd_Caixa = :CAIXA and cdPessoa = :OPERADOR "
                            "and dtCaixa = :VESPERA and UPPER(RTRIM(dsStatus)) = 'A'"));
    q.param(QStringLiteral("CAIXA"), caixa);
    q.param(QStringLiteral("OPERADOR"), operador);
    q.param(QStringLiteral("VESPERA"), vespera);
    q.open();
    const bool abertoComAbertura = !q.eof() && q.campo(0).asInteger() > 0;
    q.close();
    if (abertoComAbertura) return vespera;
    // A shift begun without the till opening (the question answered No) has
    // no AbreCupom row until it is closed: its own till rows of yesterday, of
    // a shift with no closing row, show it is still open.
    q.setSQL(QStringLiteral("Select COUNT(*) From Caixa C {NOLOCK} Where C.cd_Caixa = :CAIXA and C.cdPessoa_1 = :OPERADOR "
                            "and C.dtData = :VESPERA and not exists (Select 1 From AbreCupom F {NOLOCK} "
                            "Where F.cd_Caixa = C.cd_Caixa and F.cdPessoa = C.cdPessoa_1 and F.dtCaixa = :DIA_FECHADO "
                            "and F.cdTurno = C.cdTurno and UPPER(RTRIM(F.dsStatus)) = 'F')"));
    q.param(QStringLiteral("CAIXA"), caixa);
    q.param(QStringLiteral("OPERADOR"), operador);
    q.param(QStringLiteral("VESPERA"), vespera);
    q.param(QStringLiteral("DIA_FECHADO"), vespera);
    q.open();
    if (q.eof() || q.campo(0).asInteger() == 0) return std::nullopt;
    return vespera;
}

bool ofereceAberturaCaixa(const TSituacaoTurno& situacao) {
    if (situacao.aberturaNesteCaixa && !situacao.ultimoTurnoFechado) return false;
    bool ok = false;
    const int turno = situacao.vTurno.toInt(&ok);
    return ok && turno <= 4;
}

QStringList emissoresSequenciaPainel() {
    const QString texto = ArquivoIni::lerTexto(caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO)),
                                               QStringLiteral("Emissores"), QStringLiteral("SequenciaPainel"));
    QStringList lista;
    for (const QString& parte : texto.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
        if (!parte.trimmed().isEmpty()) lista << parte.trimmed();
    return lista;
}

bool reiniciarSequenciaPainelSeNecessario(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select nrNotaD1 From Sequencial Where cdCodigo = 1"));
    q.open();
    if (q.eof() || q.campo(QStringLiteral("nrNotaD1")).isNull()) return false;
    const int lido = q.campo(QStringLiteral("nrNotaD1")).asInteger();
    q.close();
    if (lido + 1 <= 100) return false;
    // Only the counter as it was read goes back to 0: a number a sale took
    // meanwhile, or another till's reset, is left as it is.
    q.setSQL(QStringLiteral("Update Sequencial Set nrNotaD1 = 0 Where cdCodigo = 1 and nrNotaD1 = :lido"));
    q.param(QStringLiteral("lido"), lido);
    if (q.execSQL() == 1) return true;
    qWarning().noquote() << QStringLiteral("Sequência do painel não reiniciada: o contador mudou desde a leitura (%1).")
                                .arg(lido);
    return false;
}
