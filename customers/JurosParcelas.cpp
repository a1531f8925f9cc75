#include "customers/JurosParcelas.h"

#include "customers/LancamentoDigitado.h"

#include "core/PartesLancamento.h"
#include "core/PartesParcela.h"
#include "core/EscritaEmDuvida.h"
#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/EscritaNaLinhaLida.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/db/LinhaConfiguracao.h"

#include <algorithm>
#include <optional>

QString mensagemObservacaoLonga(const QString& documento) {
    return QStringLiteral("A observação da parcela ") + documento + QStringLiteral(" passa de ") +
           QString::number(TAMANHO_OBSERVACAO) + QStringLiteral(" caracteres. Encurte-a e salve de novo.");
}

int diasEmAtraso(const QDate& vencimento, const QDate& dataBase) {
    if (!vencimento.isValid() || !dataBase.isValid() || vencimento > dataBase) return 0;
    return static_cast<int>(vencimento.daysTo(dataBase));
}

Currency calcularAcrescimoJuros(Currency saldo, Currency multaPercentual, Currency taxaDiaPercentual, int dias) {
    if (saldo <= Currency()) return Currency();
    // One exact product and one rounding: saldo x (multa% + taxa% x dias) / 100.
    Currency percentual;
    if (multaPercentual > Currency()) percentual += multaPercentual;
    if (taxaDiaPercentual > Currency() && dias > 0) percentual += taxaDiaPercentual.vezes(dias);
    return Currency::produtoArredondado(saldo, percentual, 100, 2);
}

void calcularJurosDasParcelas(QList<TParcelaJuros>& parcelas, Currency multaPercentual, Currency taxaDiaPercentual) {
    if (std::max(Currency(), multaPercentual) + std::max(Currency(), taxaDiaPercentual) <= Currency())
        throw Excecao(QStringLiteral("Você precisa definir uma taxa de juros ou multa maior que zero!"));
    for (TParcelaJuros& p : parcelas) {
        p.acrescimo = calcularAcrescimoJuros(p.saldo, multaPercentual, taxaDiaPercentual, p.diasAtraso);
        p.calculado = true;
    }
}

double lerTaxaJurosDia(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("nrJurosDia")));
    q.open();
    const double taxa = q.eof() || q.campo(QStringLiteral("nrJurosDia")).isNull()
                            ? 0.0
                            : q.campo(QStringLiteral("nrJurosDia")).asCurrency().paraDouble();
    q.close();
    return taxa;
}

QList<TParcelaJuros> carregarParcelasJuros(db::Conexao& conexao, int cdPessoa, const QDate& inicio, const QDate& fim,
                                           const QDate& dataNegocio, const QString& lancamento) {
    const QDate ate = (fim.isValid() && dataNegocio.isValid() && fim > dataNegocio) ? dataNegocio : fim;
    const QString saldo = parcela::saldo(QStringLiteral("A"));
    QString sql = QStringLiteral("Select A.dsLancamento, A.dsStatus, A.dsDocumento, A.dtVencimento, ") + saldo +
                  QStringLiteral(" as Saldo, "
        "A.vlAmortizado, A.vlValor, A.dsObservacao, A.nrParcelas, A.vlAcrescimo, A.vlDesconto "
        "From Parcela A {NOLOCK} INNER JOIN Lancto L {NOLOCK} "
        "ON L.cdPessoa = A.cdPessoa and L.dsLancamento = A.dsLancamento and L.dsStatus = A.dsStatus "
        "Where ") + parcela::devidoAcimaDeZero(QStringLiteral("A")) + QStringLiteral(" "
        "and A.dtPagamento is null and A.cdPessoa = :CDPESSOA "
        "and A.dtVencimento >= :DT1 and A.dtVencimento < :DT2 and ") +
          lancamento::devidaPeloCliente(QStringLiteral("L")) + QStringLiteral(" ");
    if (lancamento_digitado::informado(lancamento))
        sql += QStringLiteral("and ") + lancamento_digitado::condicaoSql(QStringLiteral("A.dsLancamento"), QStringLiteral("LANCTO")) +
               QStringLiteral(" ");
    sql += QStringLiteral("Order By ") + parcela::ordemDoVencimento(QStringLiteral("A")) +
           QStringLiteral(", A.dsLancamento, ") + parcela::ordemDaParcela(QStringLiteral("A"));
    db::Query q(conexao);
    q.setSQL(sql);
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.param(QStringLiteral("DT1"), inicio);
    q.param(QStringLiteral("DT2"), ate.addDays(1));
    if (lancamento_digitado::informado(lancamento))
        q.param(QStringLiteral("LANCTO"), lancamento_digitado::paraComparar(lancamento));
    q.open();
    QList<TParcelaJuros> r;
    for (; !q.eof(); q.next()) {
        TParcelaJuros p;
        p.parcela = q.campo(QStringLiteral("nrParcelas")).asInteger();
        p.documentoGravado = q.campo(QStringLiteral("dsDocumento")).asString();
        p.documento = p.documentoGravado.trimmed();
        p.valor = q.campo(QStringLiteral("vlValor")).asCurrency();
        p.amortizado = q.campo(QStringLiteral("vlAmortizado")).asCurrency();
        p.saldo = parcela::lerSaldo(q.campo(QStringLiteral("Saldo"))).devido;
        p.vencimento = q.campo(QStringLiteral("dtVencimento")).asDate();
        p.acrescimoGravado = q.campo(QStringLiteral("vlAcrescimo")).asCurrency();
        p.desconto = q.campo(QStringLiteral("vlDesconto")).asCurrency();
        p.observacao = q.campo(QStringLiteral("dsObservacao")).asString();
        p.descontoListado = p.desconto;
        p.observacaoListada = p.observacao;
        p.diasAtraso = diasEmAtraso(p.vencimento, dataNegocio);
        p.lancamentoGravado = q.campo(QStringLiteral("dsLancamento")).asString();
        p.lancamento = p.lancamentoGravado.trimmed();
        // Kept as stored: it is part of the key the save writes the row by.
        p.status = q.campo(QStringLiteral("dsStatus")).asString();
        r << p;
    }
    q.close();
    return r;
}

QString perguntaAcrescimoExistente(const TParcelaJuros& p) {
    return QStringLiteral("Esta parcela já tem acréscimo de R$ ") +
           decimal::formatarMoeda(p.acrescimoGravado, true) +
           QStringLiteral("; somar o novo acréscimo?");
}

QString mensagemParcelaMudou(const QString& documento, const QString& oQueMudou) {
    return QStringLiteral("A parcela ") + documento + QStringLiteral(" mudou desde que foi listada (") + oQueMudou +
           QStringLiteral("); nada foi gravado. Liste as parcelas de novo.");
}

Currency devidoComOAcrescimo(const TParcelaJuros& p) {
    return (p.valor + p.acrescimoGravado + p.acrescimo - p.amortizado).arredondada(2);
}

bool descontoAlemDoDevido(const TParcelaJuros& p) {
    return p.calculado && p.desconto != p.descontoListado && p.desconto > devidoComOAcrescimo(p);
}

Currency saldoQueOSalvarDeixa(const TParcelaJuros& p) {
    return p.calculado && p.desconto != p.descontoListado && !descontoAlemDoDevido(p)
               ? (p.valor + p.acrescimoGravado - p.desconto - p.amortizado).arredondada(2)
               : p.saldo;
}

QString mensagemDescontoAlemDoDevido(const QString& documento, Currency desconto, Currency devido) {
    return QStringLiteral("O desconto da parcela ") + documento + QStringLiteral(" (R$ ") +
           decimal::formatarMoeda(desconto, true) + QStringLiteral(") passa do que ela deve com o acréscimo (R$ ") +
           decimal::formatarMoeda(devido, true) + QStringLiteral("); nada foi gravado. Corrija o desconto.");
}

QString mensagemDescontoAlemDoDevidoNaGrade(const TParcelaJuros& p) {
    return QStringLiteral("O desconto da parcela ") + p.documento + QStringLiteral(" (R$ ") +
           decimal::formatarMoeda(p.desconto, true) + QStringLiteral(") passa do que ela deve com o acréscimo (R$ ") +
           decimal::formatarMoeda(devidoComOAcrescimo(p), true) +
           QStringLiteral(") e não será gravado; o saldo mostrado é o de antes dele. Corrija o desconto.");
}

namespace {

// The key of the instalment (the table's own: not its number, which another
// program may leave NULL) and its state as this till knows it: open, with
// the amortised amount, the value and the due day it was listed with (the
// surcharge was computed on them) and the surcharge read at the save.
const QString CHAVE_JUROS =
    QStringLiteral("cdPessoa = :cdPessoa and dsLancamento = :dsLancamento and dsStatus = :dsStatus "
                   "and dsDocumento = :dsDocumento and dtPagamento is null and ") +
    db::condicaoValorLido(QStringLiteral("COALESCE(vlAmortizado, 0)"), QStringLiteral("vlAmortizadoListado")) +
    QStringLiteral(" and ") +
    db::condicaoValorLido(QStringLiteral("COALESCE(vlValor, 0)"), QStringLiteral("vlValorListado")) +
    QStringLiteral(" and dtVencimento >= :vencimentoListado and dtVencimento < :vencimentoSeguinte");

void chaveJuros(db::Query& q, int cdPessoa, const TParcelaJuros& p) {
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.param(QStringLiteral("dsLancamento"), p.lancamentoGravado);
    q.param(QStringLiteral("dsStatus"), p.status);
    q.param(QStringLiteral("dsDocumento"), p.documentoGravado);
    q.param(QStringLiteral("vlAmortizadoListado"), p.amortizado);
    q.param(QStringLiteral("vlValorListado"), p.valor);
    q.param(QStringLiteral("vencimentoListado"), p.vencimento);
    q.param(QStringLiteral("vencimentoSeguinte"), p.vencimento.addDays(1));
}

// The stored surcharge of the row as it is now; none when the row is no
// longer open or was amortised since it was listed.
std::optional<Currency> acrescimoAtual(db::Conexao& conexao, int cdPessoa, const TParcelaJuros& p) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select COALESCE(vlAcrescimo, 0) as vlAcrescimo From Parcela Where ") + CHAVE_JUROS);
    chaveJuros(q, cdPessoa, p);
    q.open();
    if (q.eof()) return std::nullopt;
    return q.campo(QStringLiteral("vlAcrescimo")).asCurrency();
}

// What of the instalment is no longer as `p` holds it (the surcharge as the
// question showed it), read as the row is now.
QString oQueMudouNaParcela(db::Conexao& conexao, int cdPessoa, const TParcelaJuros& p) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select dtPagamento, COALESCE(vlAmortizado, 0) as vlAmortizado, "
                            "COALESCE(vlValor, 0) as vlValor, dtVencimento, COALESCE(vlAcrescimo, 0) as vlAcrescimo, "
                            "COALESCE(vlDesconto, 0) as vlDesconto, dsObservacao From Parcela "
                            "Where cdPessoa = :cdPessoa and dsLancamento = :dsLancamento and dsStatus = :dsStatus "
                            "and dsDocumento = :dsDocumento"));
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.param(QStringLiteral("dsLancamento"), p.lancamentoGravado);
    q.param(QStringLiteral("dsStatus"), p.status);
    q.param(QStringLiteral("dsDocumento"), p.documentoGravado);
    q.open();
    if (q.eof()) return QStringLiteral("não existe mais");
    QStringList mudou;
    const auto moeda = [&](const char* coluna, const char* nome, Currency listado) {
        const Currency agora = q.campo(QLatin1String(coluna)).asCurrency();
        if (agora != listado)
            mudou << QString::fromUtf8(nome) + QStringLiteral(" passou de R$ ") + decimal::formatarMoeda(listado, true) +
                         QStringLiteral(" para R$ ") + decimal::formatarMoeda(agora, true);
    };
    if (!q.campo(QStringLiteral("dtPagamento")).isNull()) mudou << QStringLiteral("foi paga");
    moeda("vlAmortizado", "o valor pago", p.amortizado);
    moeda("vlValor", "o valor", p.valor);
    const QDate vencimento = q.campo(QStringLiteral("dtVencimento")).asDate();
    if (vencimento != p.vencimento)
        mudou << QStringLiteral("o vencimento passou de ") + p.vencimento.toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(" para ") + vencimento.toString(QStringLiteral("dd/MM/yyyy"));
    moeda("vlAcrescimo", "o acréscimo", p.acrescimoGravado);
    moeda("vlDesconto", "o desconto", p.descontoListado);
    if (q.campo(QStringLiteral("dsObservacao")).asString() != p.observacaoListada)
        mudou << QStringLiteral("a observação mudou");
    q.close();
    return mudou.isEmpty() ? QStringLiteral("mudada por outro caixa") : mudou.join(QStringLiteral(", "));
}

} // namespace

int gravarAcrescimosJuros(db::Conexao& conexao, int cdPessoa, const QList<TParcelaJuros>& parcelas,
                          const std::function<bool(const TParcelaJuros&)>& confirmarSoma, db::Operacao* operacao) {
    // The questions come first, so that no box is open while the rows are
    // held by the transaction; each is asked from the row as it is now (another
    // till may have added its surcharge since the list was read), and the
    // write states the surcharge the question showed.
    QList<TParcelaJuros> gravar;
    for (const TParcelaJuros& p : parcelas) {
        // A row with a surcharge, or whose discount or observation the
        // operator changed (on a row computed to nothing as well).
        if (!p.calculado) continue;
        const bool acrescenta = p.acrescimo > Currency();
        if (!acrescenta && p.desconto == p.descontoListado && p.observacao == p.observacaoListada) continue;
        const std::optional<Currency> atual = acrescimoAtual(conexao, cdPessoa, p);
        if (!atual) throw Excecao(mensagemParcelaMudou(p.documento, oQueMudouNaParcela(conexao, cdPessoa, p)));
        TParcelaJuros lida = p;
        lida.acrescimoGravado = *atual;
        if (acrescenta && lida.acrescimoGravado > Currency() && confirmarSoma && !confirmarSoma(lida)) continue;
        // The discount never takes the instalment below nothing: it would be
        // neither paid nor owed, and leave every list. What it owes at the
        // cent the till charges (a value left beyond it by another program).
        const Currency devido = devidoComOAcrescimo(lida);
        if (p.desconto > devido) throw Excecao(mensagemDescontoAlemDoDevido(p.documento, p.desconto, devido));
        gravar << lida;
    }
    if (gravar.isEmpty()) return 0;
    for (const TParcelaJuros& p : gravar)
        if (p.observacao.size() > TAMANHO_OBSERVACAO) throw Excecao(mensagemObservacaoLonga(p.documento));
    db::Operacao propria;
    if (!operacao) propria = db::novaOperacao(QStringLiteral("JUROS"), 0, QString::number(cdPessoa));
    db::prepararOperacao(conexao);
    db::Transacao t(conexao);
    db::registrarOperacao(conexao, operacao ? *operacao : propria);
    db::Query q(conexao);
    for (const TParcelaJuros& p : gravar) {
        // The surcharge over the one the question showed, the discount and
        // the observation over the ones listed: paid, amortised or changed
        // in any of them by another till since, no row is written and the
        // whole save is rolled back.
        db::EscritaNaLinhaLida escrita(QStringLiteral("Parcela"), CHAVE_JUROS);
        escrita.definir(QStringLiteral("vlAcrescimo"), p.acrescimoGravado + p.acrescimo, p.acrescimoGravado)
            .definir(QStringLiteral("vlDesconto"), p.desconto, p.descontoListado)
            .definir(QStringLiteral("dsObservacao"), p.observacao, p.observacaoListada);
        escrita.param(QStringLiteral("cdPessoa"), cdPessoa)
            .param(QStringLiteral("dsLancamento"), p.lancamentoGravado)
            .param(QStringLiteral("dsStatus"), p.status)
            .param(QStringLiteral("dsDocumento"), p.documentoGravado)
            .param(QStringLiteral("vlAmortizadoListado"), p.amortizado)
            .param(QStringLiteral("vlValorListado"), p.valor)
            .param(QStringLiteral("vencimentoListado"), p.vencimento)
            .param(QStringLiteral("vencimentoSeguinte"), p.vencimento.addDays(1));
        try {
            escrita.executar(q, QString());
        } catch (const db::ErroBanco&) {
            throw;
        } catch (const Excecao&) {
            // No row as read: told what the other till changed.
            throw Excecao(mensagemParcelaMudou(p.documento, oQueMudouNaParcela(conexao, cdPessoa, p)));
        }
    }
    confirmarEscrita(t);
    return gravar.size();
}
