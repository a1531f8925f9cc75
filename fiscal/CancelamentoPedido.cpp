#include "fiscal/CancelamentoPedido.h"

#include "fiscal/SaldoDoLote.h"
#include "core/ComparacaoCodigos.h"
#include "core/DAOEmissor.h"
#include "core/EscritaEmDuvida.h"
#include "core/EstoqueEmOrdem.h"
#include "platform/db/Conexao.h"
#include "platform/db/EscritaNaLinhaLida.h"
#include "core/FuncoesConsulta.h"
#include "core/HistoricosCaixa.h"
#include "core/LancamentoNaNota.h"
#include "core/PartesLancamento.h"
#include "core/PartesParcela.h"
#include "core/ReciboDaVenda.h"
#include "core/RecebivelCartao.h"
#include "core/TurnoAberto.h"
#include "core/ValorCheque.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"

#include <algorithm>

namespace {

// The order's instalments as they are listed and named: by their number, then
// a shorter document first ("-2/12" before "-10/12"), as the receipts list them.
const QString ORDEM_DAS_PARCELAS = QStringLiteral(" Order by ") + parcela::ordemDaParcela();

// The one step after the commit: the event-log row.
const QString PASSO_REGISTRO = QStringLiteral("registro");

// A refusal inside the transaction whose message replaces the general one.
class Recusa : public Excecao {
public:
    using Excecao::Excecao;
};

bool cfopDeEntradaOuSaida(const QString& cfop) {
    // Items of an entry CFOP (first digit 1 to 3) came into stock with the sale.
    const QString c = cfop.trimmed();
    return !c.isEmpty() && (c.at(0) == QLatin1Char('1') || c.at(0) == QLatin1Char('2') || c.at(0) == QLatin1Char('3'));
}

void informar(const QString& texto, ui::Icone icone) {
    ui::mostrar({texto, QStringLiteral("Atenção"), icone, ui::Botoes::Ok, ui::Resposta::Ok});
}

// A guarded write whose row changed refuses with its own message (a
// failure of the database stays one).
void escreverNaLinhaLida(const db::EscritaNaLinhaLida& escrita, db::Query& q, const QString& mensagem) {
    try {
        escrita.executar(q, mensagem);
    } catch (const Excecao& e) {
        if (e.mensagem() == mensagem) throw Recusa(mensagem);
        throw;
    }
}

QString oCancelamento(const QString& numero) { return QStringLiteral("o cancelamento do pedido ") + numero; }

// Gives `devolvido` back to one of the customer's credit documents, as read
// (`amortizado`, `pagamento`): the other documents of the same credit launch
// keep what they had; another till that used or gave back this credit since
// the read makes it write nothing, and the operator reads why.
void devolverAoDocumento(db::Query& q, int cdPessoa, const QString& lancamento, const QString& documento,
                         Currency amortizado, const QDate& pagamento, Currency devolvido) {
    db::EscritaNaLinhaLida escrita(QStringLiteral("Parcela"),
                                   lancamento::creditoDoCliente() +
                                       QStringLiteral(" and cdPessoa = :cdpessoa and dsLancamento = "
                                                      ":LANCTO and dsDocumento = :DOCUMENTO"));
    escrita.definir(QStringLiteral("dtPagamento"), QDate(), pagamento)
        .definir(QStringLiteral("vlAmortizado"), amortizado - devolvido, amortizado)
        .param(QStringLiteral("cdpessoa"), cdPessoa)
        .param(QStringLiteral("LANCTO"), lancamento)
        .param(QStringLiteral("DOCUMENTO"), documento);
    escreverNaLinhaLida(escrita, q, TCancelamentoPedido::mensagemCreditoMudou());
}

// A customer's credit document (Parcela of a "Y" launch).
struct DocumentoDeCredito {
    int cdPessoa = 0;
    QString lancamento;
    QString documento;
};

// The credit documents about to be given back, held first in the order the
// credit payment of a sale takes the customer's documents (by due date, then
// launch, then a launch's instalments by their number): a sale on another till taking the
// same customer's credit meanwhile waits for this one, or this one for it,
// instead of each holding a document the other needs. Only PostgreSQL needs
// it (SQLite holds the whole database from BEGIN IMMEDIATE).
void travarCreditoEmOrdem(db::Query& q, const QList<DocumentoDeCredito>& documentos) {
    if (documentos.isEmpty() || q.conexao().motor() != db::Motor::PostgreSQL) return;
    QStringList condicoes;
    for (qsizetype n = 1; n <= documentos.size(); ++n)
        condicoes << QStringLiteral("(cdPessoa = :P%1 and dsLancamento = :L%1 and dsDocumento = :D%1)").arg(n);
    q.setSQL(QStringLiteral("Select dsDocumento From Parcela Where ") + lancamento::creditoDoCliente() +
             QStringLiteral(" and (%1) "
                            "Order by %2, dsLancamento, %3 For Update")
                 .arg(condicoes.join(QStringLiteral(" or ")), parcela::ordemDoVencimento(), parcela::ordemDaParcela()));
    for (qsizetype n = 0; n < documentos.size(); ++n) {
        q.param(QStringLiteral("P%1").arg(n + 1), documentos.at(n).cdPessoa);
        q.param(QStringLiteral("L%1").arg(n + 1), documentos.at(n).lancamento);
        q.param(QStringLiteral("D%1").arg(n + 1), documentos.at(n).documento);
    }
    q.enfileirar();
}

// The notes the order was turned into, each followed by " | ": the number
// another program writes on the order's row, and the sales of this system
// that sold the order (their claim rows stand for that number, which the
// order does not carry). Empty when there is none.
QString notasDoPedido(db::Conexao& conexao, const TPedidoEncontrado& pedido) {
    QString lista;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select dsLancamento_1 From lancto {NOLOCK} where dslancamento = :LANCTO "
                            "and cdPessoa = :PESSOA and ") +
             lancamento::naNota() + QStringLiteral(" and ") + statusSql(QStringLiteral("dsStatus"), {"F"}) + QStringLiteral(" "));
    q.param(QStringLiteral("LANCTO"), pedido.dsLancamento);
    q.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
    q.open();
    for (; !q.eof(); q.next()) lista += q.campo(0).asString() + QStringLiteral(" | ");
    q.close();
    // The claim keeps the order's number without blanks at its end.
    QString numero = pedido.dsLancamento;
    while (numero.endsWith(QLatin1Char(' '))) numero.chop(1);
    q.setSQL(QStringLiteral("Select dsLancamentoVenda From PedidoVendido where dsLancamento = :PEDIDO "
                            "and cdPessoa = :PESSOA Order by dsLancamentoVenda"));
    q.param(QStringLiteral("PEDIDO"), numero);
    q.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
    q.open();
    for (; !q.eof(); q.next()) lista += q.campo(0).asString().trimmed() + QStringLiteral(" | ");
    return lista;
}

QString mensagemVinculadoANotaFiscal(const QString& lista) {
    return QStringLiteral("Este pedido está vinculado a Nota Fiscal de nº (s) ") + lista +
           QStringLiteral(" Para cancelar o mesmo você deverá cancelar primeiro a nota fiscal!");
}

// What tells one order under a key from another that took the key later
// (a cancelled order's pre-sale sold again under its number): its stamp and
// total, and each line with what each batch gave to it. Read the same way at
// the search and under the row's lock, so only a change of the rows differs.
QStringList figurasDoPedido(db::Conexao& conexao, const TPedidoEncontrado& pedido) {
    QStringList figuras;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select X.dtDataHora, ") + lancamento::valorComAcrescimoEDesconto(QStringLiteral("X")) +
             QStringLiteral(" From Lancto X Where X.dsLancamento = :LANCTO and X.cdPessoa = :PESSOA "
                            "and X.dsStatus = :STATUS"));
    q.param(QStringLiteral("LANCTO"), pedido.dsLancamento);
    q.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
    q.param(QStringLiteral("STATUS"), pedido.dsStatus);
    q.open();
    if (q.eof()) return figuras;
    figuras << (q.campo(0).isNull() ? QStringLiteral("-") : q.campo(0).asDateTime().toString(Qt::ISODateWithMs)) +
                   QLatin1Char('|') + q.campo(1).asCurrency().formatar(4);
    q.close();
    q.setSQL(QStringLiteral("Select I.cdIteLcto, I.cdProduto, I.nrQtd, I.dsCFOP, COALESCE(I.fl_Estoque, 1), I.nrLote, "
                            "case when ") +
             lancamento::linhaNaoCancelada(QStringLiteral("I")) +
             QStringLiteral(" then 0 else 1 end From IteLcto I Where I.dsLancamento = :LANCTO and I.cdPessoa = :PESSOA "
                            "and I.dsStatus = :STATUS Order by I.cdIteLcto"));
    q.param(QStringLiteral("LANCTO"), pedido.dsLancamento);
    q.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
    q.param(QStringLiteral("STATUS"), pedido.dsStatus);
    q.open();
    for (; !q.eof(); q.next())
        figuras << QStringLiteral("item|%1|%2|%3|%4|%5|%6|%7")
                       .arg(q.campo(0).asInteger())
                       .arg(q.campo(1).asInteger())
                       .arg(QString::number(q.campo(2).asFloat(), 'g', 17), q.campo(3).asString().trimmed())
                       .arg(q.campo(4).asInteger())
                       .arg(q.campo(5).asString().trimmed())
                       .arg(q.campo(6).asInteger());
    q.close();
    q.setSQL(QStringLiteral("Select cdIteLcto, nrParte, nrLote, nrQtd From IteLctoLote Where dsLancamento = :LANCTO "
                            "and cdPessoa = :PESSOA and dsStatus = :STATUS Order by cdIteLcto, nrParte"));
    q.param(QStringLiteral("LANCTO"), pedido.dsLancamento);
    q.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
    q.param(QStringLiteral("STATUS"), pedido.dsStatus);
    q.open();
    for (; !q.eof(); q.next())
        figuras << QStringLiteral("lote|%1|%2|%3|%4")
                       .arg(q.campo(0).asInteger())
                       .arg(q.campo(1).asInteger())
                       .arg(q.campo(2).asString(), QString::number(q.campo(3).asFloat(), 'g', 17));
    return figuras;
}

// The sale's key, as the receipts that name it and its own row take it.
void ligarVenda(db::Query& q, const TPedidoEncontrado& pedido) {
    q.param(QStringLiteral("LANCTO"), pedido.dsLancamento);
    q.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
    q.param(QStringLiteral("STATUS"), pedido.dsStatus);
}

} // namespace

TCancelamentoPedido::TCancelamentoPedido(db::Conexao& conexao, TRegistroDeEventos* registro,
                                         TAmbienteCancelamento ambiente)
    : conexao_(conexao), registro_(registro), ambiente_(ambiente) {}

bool TCancelamentoPedido::localizarLancamento(int /*tipoLancamento*/, const QString& numeroLancamento,
                                              TPedidoEncontrado& pedido) {
    pedido = {};
    buscaFalhou_ = false;
    if (numeroLancamento.trimmed().isEmpty()) {
        informar(QStringLiteral("Digite o número do pedido que você deseja cancelar!"), ui::Icone::Informacao);
        return false;
    }
    try {
        return buscarLancamento(numeroLancamento, pedido);
    } catch (const std::exception& e) {
        // The form's key calls this: told here, nothing thrown on.
        pedido = {};
        buscaFalhou_ = true;
        informar(QStringLiteral("Não foi possível buscar o pedido. Motivo: ") + mensagemDe(e), ui::Icone::Erro);
        return false;
    }
}

bool TCancelamentoPedido::buscarLancamento(const QString& numeroLancamento, TPedidoEncontrado& pedido) {
    db::Query q(conexao_);
    // The order's total by the one rule of a launch's total: a part left
    // NULL (another program, an old row) counts as zero, never a 0,00 shown
    // and logged for the whole order.
    q.setSQL(QStringLiteral("Select X.dslancamento, X.dtEmissao, ") +
             lancamento::valorComAcrescimoEDesconto(QStringLiteral("X")) + QStringLiteral(" as Valor, "
        "X.nrChvAcesso as chaveacesso, X.nrProtocolo, COALESCE(X.cdConvenio, 0) as cdConvenio, X.dsModelo, "
        "X.dsCancelado, X.cdPessoa, COALESCE(P.nmPessoa, '') as nmPessoa, P.DSEMAILNFE, I.cdProduto, I.nrQtd, "
        "I.conv_qtd, I.dsCFOP, "
        "COALESCE(I.fl_Estoque, 1) as fl_Estoque, X.dsStatus, I.nrLote, I.cdIteLcto, "
        "case when ") + lancamento::linhaNaoCancelada(QStringLiteral("I")) + QStringLiteral(" then 0 else 1 end as itemCancelado "
        // The customer's row may be gone (another program; no foreign keys
        // bind the tables): the order is still found, under its code.
        "From Lancto X {NOLOCK} "
        "Left Join Pessoa P {NOLOCK} On P.cdPessoa = X.cdPessoa "
        "Inner Join IteLcto I {NOLOCK} On I.cdPessoa = X.cdPessoa and I.dsStatus = X.dsStatus "
        "and I.dsLancamento = X.dsLancamento "
        "Where X.dslancamento = :numeroNotaFiscal and ") + statusSql(QStringLiteral("X.dsStatus"), {"F"}) + QStringLiteral(" "
        "Order by X.dtEmissao desc, X.cdPessoa, I.cdIteLcto"));
    // The number as typed first (a row another program stored without the
    // zeros keeps being found by it), then as this system stores it.
    const QString digitado = numeroLancamento.trimmed();
    const QString guardado = numeroDoLancamentoDigitado(numeroLancamento);
    q.param(QStringLiteral("numeroNotaFiscal"), digitado);
    q.open();
    if (q.eof() && guardado != digitado) {
        q.close();
        q.param(QStringLiteral("numeroNotaFiscal"), guardado);
        q.open();
    }
    if (q.eof()) {
        informar(QStringLiteral("Lançamento não encontrado!"), ui::Icone::Aviso);
        return false;
    }
    // One order per customer, in the query's order (the latest emission
    // first): the same number under another customer is another order.
    QList<TPedidoEncontrado> achados;
    for (; !q.eof(); q.next()) {
        const int pessoa = q.campo(QStringLiteral("cdPessoa")).asInteger();
        if (achados.isEmpty() || achados.last().cdPessoa != pessoa) {
            TPedidoEncontrado p;
            p.dsLancamento = q.campo(QStringLiteral("dslancamento")).asString();
            p.dtEmissao = q.campo(QStringLiteral("dtEmissao")).asDateTime();
            p.valor = q.campo(QStringLiteral("Valor")).asCurrency();
            p.chaveAcesso = q.campo(QStringLiteral("chaveacesso")).asString();
            p.nrProtocolo = q.campo(QStringLiteral("nrProtocolo")).asString();
            p.cdConvenio = q.campo(QStringLiteral("cdConvenio")).asInteger();
            p.dsModelo = q.campo(QStringLiteral("dsModelo")).asString();
            p.dsCancelado = q.campo(QStringLiteral("dsCancelado")).asString();
            p.cdPessoa = pessoa;
            p.nmPessoa = q.campo(QStringLiteral("nmPessoa")).asString();
            p.dsStatus = q.campo(QStringLiteral("dsStatus")).asString();
            achados << p;
        }
        // An item cancelled in the sale took no stock and no batch: it gives
        // nothing back.
        if (q.campo(QStringLiteral("itemCancelado")).asInteger() != 0) continue;
        TPedidoEncontrado::Item i;
        i.cdIteLcto = q.campo(QStringLiteral("cdIteLcto")).asInteger();
        i.cdProduto = q.campo(QStringLiteral("cdProduto")).asInteger();
        i.nrQtd = q.campo(QStringLiteral("nrQtd")).asFloat();
        i.dsCFOP = q.campo(QStringLiteral("dsCFOP")).asString();
        i.flEstoque = q.campo(QStringLiteral("fl_Estoque")).asInteger();
        i.nrLote = q.campo(QStringLiteral("nrLote")).asString().trimmed();
        achados.last().itens << i;
    }
    // The latest emission is the order; orders of several customers stored
    // at the same moment (a sale keeps its pre-sale's number, and its day
    // is a date) are never told apart by the engine's order of ties: the
    // operator says which.
    qsizetype escolhido = 0;
    qsizetype empatados = 1;
    while (empatados < achados.size() && achados.at(empatados).dtEmissao == achados.first().dtEmissao) ++empatados;
    if (empatados > 1) {
        escolhido = -1;
        for (qsizetype k = 0; k < empatados && escolhido < 0; ++k) {
            const TPedidoEncontrado& a = achados.at(k);
            if (ui::pergunta(QStringLiteral("Há %1 pedidos de número %2 com clientes diferentes.\r\n"
                                            "É o pedido do cliente %3 - %4 (valor %5)?")
                                 .arg(empatados)
                                 .arg(a.dsLancamento.trimmed())
                                 .arg(a.cdPessoa)
                                 .arg(a.nmPessoa.trimmed(), a.valor.formatar(2)),
                             QStringLiteral("Atenção")))
                escolhido = k;
        }
        if (escolhido < 0) {
            informar(QStringLiteral("Lançamento não encontrado!"), ui::Icone::Aviso);
            return false;
        }
    }
    TPedidoEncontrado p = achados.at(escolhido);
    // What each batch gave to each line.
    {
        db::Query l(conexao_);
        l.setSQL(QStringLiteral("Select cdIteLcto, nrLote, nrQtd From IteLctoLote {NOLOCK} "
                                "Where dsLancamento = :LANCTO and cdPessoa = :PESSOA and dsStatus = :STATUS "
                                "Order by cdIteLcto, nrParte"));
        l.param(QStringLiteral("LANCTO"), p.dsLancamento);
        l.param(QStringLiteral("PESSOA"), p.cdPessoa);
        l.param(QStringLiteral("STATUS"), p.dsStatus);
        l.open();
        for (; !l.eof(); l.next()) {
            const int linha = l.campo(0).asInteger();
            for (TPedidoEncontrado::Item& i : p.itens)
                if (i.cdIteLcto == linha)
                    i.lotes << TPedidoEncontrado::Item::ParteLote{l.campo(1).asString(), l.campo(2).asFloat()};
        }
    }
    if (mesmoCodigo(p.dsCancelado, QStringLiteral("S"))) {
        informar(mensagemJaCancelado(), ui::Icone::Informacao);
        return false;
    }
    p.figuras = figurasDoPedido(conexao_, p);
    pedido = p;
    return true;
}

bool TCancelamentoPedido::pedidoVinculadoANotaFiscal(const TPedidoEncontrado& pedido) {
    const QString lista = notasDoPedido(conexao_, pedido);
    if (lista.isEmpty()) return false;
    ui::aviso(mensagemVinculadoANotaFiscal(lista));
    return true;
}

bool TCancelamentoPedido::confirmarParcelasQuitadas(const TPedidoEncontrado& pedido,
                                                    QList<ParcelaQuitada>& aceitas) {
    aceitas.clear();
    QList<ParcelaQuitada> quitadas;
    {
        db::Query q(conexao_);
        q.setSQL(QStringLiteral("Select dsDocumento, vlAmortizado, dtPagamento From Parcela {NOLOCK} "
                                "Where dsLancamento = :LANCTO and cdPessoa = :PESSOA and dsStatus = :STATUS "
                                "and (dtPagamento is not null or vlAmortizado > 0) ") +
                 ORDEM_DAS_PARCELAS);
        q.param(QStringLiteral("LANCTO"), pedido.dsLancamento);
        q.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
        q.param(QStringLiteral("STATUS"), pedido.dsStatus);
        q.open();
        for (; !q.eof(); q.next())
            quitadas << ParcelaQuitada{q.campo(0).asString(), q.campo(1).asCurrency(),
                                       q.campo(2).isNull() ? QDate() : q.campo(2).asDate()};
    }
    if (quitadas.isEmpty()) return true;
    if (!ui::pergunta(QStringLiteral("Este lançamento possui parcelas quitadas. Deseja cancelar mesmo assim?")))
        return false;
    aceitas = quitadas;
    return true;
}

bool TCancelamentoPedido::perguntarReaproveitarPrevenda(const TPedidoEncontrado& pedido) {
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("Select nrObjeto from Orcamento {NOLOCK} Where dsLancamento_1 = :dsLancamento_1 "
                            "and cdCliente = :cdCliente"));
    q.param(QStringLiteral("dsLancamento_1"), pedido.dsLancamento);
    q.param(QStringLiteral("cdCliente"), pedido.cdPessoa);
    q.open();
    if (q.eof()) return false;
    const bool os = q.campo(0).asInteger() > 0;
    return ui::pergunta(
        os ? QStringLiteral("Deseja reaproveitar a O.S. vinculada (SIM), ou somente cancelar o lançamento (NÃO) ?")
           : QStringLiteral("Deseja reaproveitar a Pré-Venda vinculada (SIM), ou somente cancelar o lançamento "
                            "(NÃO) ?"));
}

bool TCancelamentoPedido::cancelarLancamento(int /*tipoLancamento*/, const QString& numeroLancamento,
                                             const QString& justificativa, const TPedidoEncontrado& pedido) {
    gravado_ = false;
    // In doubt, a retry only looks the last cancellation up again.
    if (emDuvida_) return resolverEmDuvida(db::prazoDaConsulta(conexao_), false);
    if (justificativa.trimmed().length() < 15) {
        informar(QStringLiteral("A justificativa deve conter pelo menos 15 caracteres!"), ui::Icone::Erro);
        return false;
    }
    // Only the order that was found, and only while the number typed is its own.
    if (pedido.vazio() || (pedido.dsLancamento != numeroLancamento.trimmed() &&
                           pedido.dsLancamento != numeroDoLancamentoDigitado(numeroLancamento))) {
        informar(QStringLiteral("Pedido não encontrado, ou clique no botão ([F3] Buscar) antes do botão ([F2] "
                                "Confirmar)."),
                 ui::Icone::Aviso);
        return false;
    }
    QList<ParcelaQuitada> quitadasAceitas;
    bool reaproveitar = false;
    try {
        if (pedidoVinculadoANotaFiscal(pedido)) return false;
        if (!confirmarParcelasQuitadas(pedido, quitadasAceitas)) return false;
        reaproveitar = perguntarReaproveitarPrevenda(pedido);
    } catch (const std::exception& e) {
        // Nothing written yet: told, nothing thrown on.
        informar(QStringLiteral("Não foi possível cancelar este pedido! Motivo: ") + mensagemDe(e), ui::Icone::Erro);
        return false;
    }

    mensagem(QStringLiteral("Salvando o cancelamento no banco de dados. Aguarde..."));
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao_);
    if (operacao_.vazia() || operacao_.referencia != pedido.dsLancamento)
        operacao_ = db::novaOperacao(QStringLiteral("CANCELAMENTO"), 0, pedido.dsLancamento);
    // What follows the commit (the event-log row), kept beside the till from
    // before the COMMIT until it is done (core/PassosDepoisDoCommit.h).
    TPlanoDepoisDoCommit plano;
    plano.arquivo = arquivoEmDuvida();
    plano.passos = {PASSO_REGISTRO};
    plano.escrita.operacao = operacao_;
    plano.escrita.dados.insert(QStringLiteral("lancamento"), pedido.dsLancamento);
    plano.escrita.dados.insert(QStringLiteral("cdPessoa"), pedido.cdPessoa);
    plano.escrita.dados.insert(QStringLiteral("valor"), pedido.valor.formatar(4));
    plano.escrita.dados.insert(QStringLiteral("justificativa"), justificativa);
    // The log row's day is the cancellation's, wherever it is written.
    if (const ITurnoAberto* turno = turnoAberto())
        plano.escrita.dados.insert(QStringLiteral("data"), turno->turnoDoCaixa().dataServidor.trimmed());
    bool guardado = false;
    try {
        db::prepararOperacao(conexao_);
        db::Transacao t(conexao_);
        db::registrarOperacao(conexao_, operacao_);
        // The credit the order took is read under the transaction, after the
        // order's row is held (step a), so two tills never give it back twice.
        executarTransacao(pedido, justificativa, reaproveitar, quitadasAceitas);
        // Unwritten, the cancellation does not go (rolled back). It keeps
        // what the operator is to check, for a start that finishes it.
        plano.escrita.operacao = operacao_;
        plano.escrita.dados.insert(QStringLiteral("avisos"), avisosDoCancelamento(pedido, recebiveisMantidos_, pontosJaUsados_));
        guardarPlano(plano);
        guardado = true;
        if (antesDoPasso) antesDoPasso(QStringLiteral("commit"));
        confirmarEscrita(t);
        gravado_ = true;
    } catch (const ErroCommitEmDuvida&) {
        emDuvida_ = true;
        momentoEmDuvida_ = MomentoDaEscrita::CommitSemResposta;
        pedidoEmDuvida_ = pedido;
        justificativaEmDuvida_ = justificativa;
        // Its file (written before the COMMIT) now says the answer was lost.
        marcarSemResposta(plano);
        planoEmDuvida_ = plano;
        mensagem(QStringLiteral("Mensagem:"));
        return resolverEmDuvida(prazo, false);
    } catch (const Recusa& e) {
        if (guardado) apagarPendencia(plano.arquivo);
        mensagem(QStringLiteral("Mensagem:"));
        informar(e.mensagem(), ui::Icone::Informacao);
        return false;
    } catch (const ErroPlanoNaoGuardado& e) {
        // Rolled back: the till's folder takes no file.
        mensagem(QStringLiteral("Mensagem:"));
        informar(QStringLiteral("Não foi possível cancelar este pedido! Motivo: ") + e.mensagem(), ui::Icone::Erro);
        return false;
    } catch (const std::exception& e) {
        if (guardado) apagarPendencia(plano.arquivo);
        mensagem(QStringLiteral("Mensagem:"));
        if (db::operacaoJaGravada(e)) {
            // An earlier attempt of this very cancellation took: its log row,
            // unless that attempt wrote it.
            operacao_ = {};
            gravado_ = true;
            informar(QStringLiteral("Este cancelamento já estava gravado; nada foi gravado de novo."),
                     ui::Icone::Informacao);
            return concluirCancelamento(pedido, justificativa, plano, false);
        }
        informar(QStringLiteral("Não foi possível cancelar este pedido!"), ui::Icone::Erro);
        return false;
    }
    if (antesDoPasso) antesDoPasso(QStringLiteral("confirmacao"));
    marcarConfirmada(plano);
    operacao_ = {};
    return concluirCancelamento(pedido, justificativa, plano, true);
}

QString TCancelamentoPedido::arquivoEmDuvida() const { return arquivoDePendencia(pastaDoCaixa, nomeArquivoEmDuvida()); }

bool TCancelamentoPedido::resolverEscritaPendente() {
    std::optional<TPlanoDepoisDoCommit> p = lerPlano(arquivoEmDuvida());
    if (!p) return false;
    // A file of an earlier version, kept only when in doubt: its row is still to do.
    if (p->passos.isEmpty()) p->passos = {PASSO_REGISTRO};
    planoEmDuvida_ = *p;
    operacao_ = p->escrita.operacao;
    momentoEmDuvida_ = p->escrita.momento;
    pedidoEmDuvida_ = {};
    pedidoEmDuvida_.dsLancamento = p->escrita.dados.value(QStringLiteral("lancamento")).toString();
    pedidoEmDuvida_.cdPessoa = p->escrita.dados.value(QStringLiteral("cdPessoa")).toInt();
    pedidoEmDuvida_.valor =
        Currency::deTexto(p->escrita.dados.value(QStringLiteral("valor")).toString()).value_or(Currency());
    justificativaEmDuvida_ = p->escrita.dados.value(QStringLiteral("justificativa")).toString();
    emDuvida_ = true;
    return resolverEmDuvida(db::prazoDaConsulta(conexao_), true);
}

bool TCancelamentoPedido::resolverEmDuvida(QDeadlineTimer prazo, bool aoAbrir) {
    const QString oQue = oCancelamento(pedidoEmDuvida_.dsLancamento);
    // Its COMMIT answered (the till stopped after it): stored for sure.
    if (!planoEmDuvida_.confirmada) {
        const db::SituacaoOperacao s = consultarEscrita(conexao_, operacao_, prazo);
        if (s == db::SituacaoOperacao::EmDuvida) {
            informar(mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravado")), ui::Icone::Aviso);
            return false;
        }
        if (s == db::SituacaoOperacao::NaoGravada) {
            emDuvida_ = false;
            apagarPendencia(arquivoEmDuvida());
            informar(mensagemEscritaNaoGravada(oQue, QStringLiteral("foi gravado"),
                                               QStringLiteral("Confirme o cancelamento novamente."), momentoEmDuvida_),
                     ui::Icone::Aviso);
            return false;
        }
    }
    emDuvida_ = false;
    operacao_ = {};
    gravado_ = true;
    // Concluded already (the till stopped before the file went): nothing is left.
    try {
        if (operacaoConcluida(conexao_, planoEmDuvida_.escrita.operacao)) {
            apagarPendencia(planoEmDuvida_.arquivo);
            if (!aoAbrir) informar(mensagemPendenteGravada(oQue, QStringLiteral("foi gravado")), ui::Icone::Informacao);
            return true;
        }
    } catch (const std::exception&) {
        // The conclusion below tells.
    }
    if (aoAbrir) {
        QString texto = mensagemPassosRetomados(oQue, QStringLiteral("foi gravado"),
                                                {QStringLiteral("o registro no log de eventos")},
                                                planoEmDuvida_.confirmada);
        const QString avisos = planoEmDuvida_.escrita.dados.value(QStringLiteral("avisos")).toString();
        if (!avisos.isEmpty()) texto += QStringLiteral("\r\r") + avisos;
        informar(texto, ui::Icone::Informacao);
    }
    return concluirCancelamento(pedidoEmDuvida_, justificativaEmDuvida_, planoEmDuvida_, !aoAbrir);
}

bool TCancelamentoPedido::concluirCancelamento(const TPedidoEncontrado& pedido, const QString& justificativa,
                                               TPlanoDepoisDoCommit& plano, bool avisar) {
    bool resultado = true;
    if (antesDoPasso) antesDoPasso(QStringLiteral("registro"));
    try {
        // The row commits with the operation's conclusion: once. One that
        // fails leaves the file, and the form's next start writes it.
        concluirPlano(conexao_, plano, [&] {
            if (!registro_) return;
            QDateTime agora;
            {
                db::Query q(conexao_);
                q.setSQL(conexao_.dialeto().sqlDataHoraServidor());
                q.open();
                agora = q.campo(QStringLiteral("datahora")).asDateTime();
            }
            // The row's date is the business date of the shift open at the
            // cancellation (the server's date only where no sale screen was
            // open); its time is the server's.
            QDate dia = QDate::fromString(plano.escrita.dados.value(QStringLiteral("data")).toString(),
                                          QStringLiteral("dd/MM/yyyy"));
            if (!dia.isValid())
                if (const ITurnoAberto* turno = turnoAberto())
                    dia = QDate::fromString(turno->turnoDoCaixa().dataServidor.trimmed(), QStringLiteral("dd/MM/yyyy"));
            if (!dia.isValid()) dia = agora.date();
            if (!registro_->SalvarLogEventos(QStringLiteral("Cancelamento de Pedido, dest. ") +
                                                 QString::number(pedido.cdPessoa) + QLatin1Char(' ') +
                                                 justificativa.left(100),
                                             db::dataHoraLocal(dia, QTime(0, 0)),
                                             agora.toString(QStringLiteral("hh:mm:ss")), pedido.dsLancamento,
                                             QString(), pedido.valor, ambiente_.cdOperadorCancelamento,
                                             QStringLiteral("9"), true, false))
                throw db::ErroBanco(registro_->ultimaFalha());
        });
    } catch (const std::exception&) {
        resultado = false;
    }
    mensagem(QStringLiteral("Mensagem:"));
    if (avisar) {
        QString texto = QStringLiteral("Pedido cancelado com sucesso!");
        // As kept before the COMMIT (a cancellation settled after a start
        // knows its rows only by its file).
        const QString avisos = plano.escrita.dados.contains(QStringLiteral("avisos"))
                                   ? plano.escrita.dados.value(QStringLiteral("avisos")).toString()
                                   : avisosDoCancelamento(pedido, recebiveisMantidos_, pontosJaUsados_);
        if (!avisos.isEmpty()) texto += QStringLiteral("\r\r") + avisos;
        ui::informacao(texto, QStringLiteral("Aviso"));
    }
    return resultado;
}

void TCancelamentoPedido::executarTransacao(const TPedidoEncontrado& pedido, const QString& justificativa,
                                            bool reaproveitar, const QList<ParcelaQuitada>& quitadasAceitas) {
    db::Query q(conexao_);
    auto chave = [&] {
        q.param(QStringLiteral("codigoDestinatario"), pedido.cdPessoa);
        q.param(QStringLiteral("status"), pedido.dsStatus);
        q.param(QStringLiteral("numeroLancamento"), pedido.dsLancamento);
    };
    // a. Only a launch not yet cancelled: the row lock makes a second till wait
    //    and then find nothing to change.
    //    Live by the rule the search took it by: the 'N' another program
    //    writes is a live launch too.
    q.setSQL(QStringLiteral("Update Lancto set dsCancelado = 'S', dsObs = :JUSTIFICATIVA, dtCancelamento = {GETDATE} "
                            "Where cdPessoa = :codigoDestinatario and dsStatus = :status "
                            "and dsLancamento = :numeroLancamento and ") +
             lancamento::linhaNaoCancelada());
    q.param(QStringLiteral("JUSTIFICATIVA"), justificativa);
    chave();
    if (q.execSQL() != 1) throw Recusa(mensagemJaCancelado());
    //    The row held is the order found: the same stamp, total, lines and
    //    batch parts (what is given back below is the found order's).
    if (figurasDoPedido(conexao_, pedido) != pedido.figuras) throw Recusa(mensagemPedidoMudou(pedido.dsLancamento));
    //    Asked again with the row held: a sale of this order stored on
    //    another till since the search (its store holds this row before its
    //    claim) is seen here, and nothing goes.
    {
        const QString notas = notasDoPedido(conexao_, pedido);
        if (!notas.isEmpty()) throw Recusa(mensagemVinculadoANotaFiscal(notas));
    }
    //    The points the order gave may already be spent on another till's
    //    prize: nothing can take the prize back (the balance is counted from
    //    the last use, never below zero), so the operator is told.
    pontosJaUsados_ = lerPontosJaUsados(pedido);
    passo('a');

    // The credit the order's payment took (its own Caixa row "Credito", not
    // the one of a settlement of its instalments paid with credit, which
    // shares its number), before the cash rows go.
    const Currency creditoUsado =
        TDAOEmissor::valorPagoCredito(conexao_, pedido.dsLancamento, pedido.dsStatus, pedido.cdPessoa);

    // Its receivables under card companies are found by their number series
    // and day, which another order of the same number (a sale from a
    // pre-sale keeps the pre-sale's) shares. An order whose own till rows
    // (under its customer and number) cover its value has none: then no
    // receivable of that series is touched. Otherwise they are told apart
    // from another sale's by the till rows they share (read before the
    // order's own go).
    bool recebiveisDeAdministradora = true;
    {
        db::Query c(conexao_);
        c.setSQL(QStringLiteral("Select COALESCE(SUM(C.vlValor), 0) From Caixa C {NOLOCK} Where C.cdPessoa = :PESSOA "
                                "and C.dsLancamento = :LANCTO and (C.dsStatus = :STATUS or ") +
                 statusSql(QStringLiteral("C.dsStatus"), {"B"}) + QStringLiteral(") and ") +
                 caixaDoTipoSql(QStringLiteral("C.dsCaixa"), QStringLiteral(":DA_VENDA")) + QStringLiteral(" and ") +
                 caixaCreditoSql(QStringLiteral("C.dsDeb_Cred")));
        c.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
        c.param(QStringLiteral("LANCTO"), pedido.dsLancamento);
        c.param(QStringLiteral("STATUS"), pedido.dsStatus);
        c.param(QStringLiteral("DA_VENDA"), caixaVendaDeProdutos());
        c.open();
        const Currency proprias = c.eof() ? Currency() : c.campo(0).asCurrency();
        // Only a positive value known to be covered spares the series.
        recebiveisDeAdministradora = !(pedido.valor > Currency() && proprias >= pedido.valor);
    }
    const TRecebiveisDaVenda recebiveis =
        recebiveisDeAdministradora
            ? recebiveisCartaoDaVenda(conexao_, pedido.dsLancamento, pedido.cdPessoa, pedido.dtEmissao.date())
            : TRecebiveisDaVenda{};
    recebiveisMantidos_ = recebiveis.incertos;

    // The receipts of the sale's own till rows, which its bank rows name
    // too (read before those rows go): another sale of the same number and
    // day has receipts of its own.
    QList<int> recibos;
    {
        db::Query c(conexao_);
        c.setSQL(sqlRecibosDaVenda(false));
        ligarRecibosDaVenda(c, pedido.cdPessoa, pedido.dsStatus, pedido.dsLancamento);
        c.open();
        for (; !c.eof(); c.next()) recibos << c.campo(0).asInteger();
    }

    // b, c. Cash and instalments of the order. Only the sale's own till
    //    rows: a settlement of its instalments at the till keeps its row
    //    (the money was taken and is in the drawer). The receipt of the
    //    money paid at the sale goes with its rows (they name it), so that
    //    the customer's receipts tell what the drawer tells; a settlement's
    //    receipt stays, as its row does.
    const QString reciboDaVenda = QLatin1Char('(') + sqlRecibosDaVenda(false) + QLatin1Char(')');
    q.setSQL(QStringLiteral("Delete From IteRecibo Where dsLancamento = :numeroLancamento and nrRecibo in ") +
             reciboDaVenda);
    chave();
    ligarRecibosDaVenda(q, pedido.cdPessoa, pedido.dsStatus, pedido.dsLancamento);
    q.execSQL();
    q.setSQL(QStringLiteral("Delete From Recibo Where cdPessoa = :codigoDestinatario and idRecibo in ") + reciboDaVenda +
             QStringLiteral(" and not exists (Select 1 From IteRecibo I Where I.nrRecibo = Recibo.idRecibo)"));
    chave();
    ligarRecibosDaVenda(q, pedido.cdPessoa, pedido.dsStatus, pedido.dsLancamento);
    q.execSQL();
    //    Its rows in any spelling of their kind another program writes
    //    (core/HistoricosCaixa.h), as the summaries count them.
    q.setSQL(QStringLiteral("Delete From Caixa Where cdPessoa = :codigoDestinatario and dsStatus = :status "
                            "and dsLancamento = :numeroLancamento and ") +
             caixaDoTipoSql(QStringLiteral("dsCaixa"), QStringLiteral(":DA_VENDA")));
    chave();
    q.param(QStringLiteral("DA_VENDA"), caixaVendaDeProdutos());
    q.execSQL();
    passo('b');
    //    The order's instalments held first, by due date and number as the settlement
    //    at the till takes them: a settlement of two of them on another
    //    till then waits for this one (or this one for it) instead of each
    //    holding one the other needs.
    if (conexao_.motor() == db::Motor::PostgreSQL) {
        q.setSQL(QStringLiteral("Select dsDocumento From Parcela Where cdPessoa = :codigoDestinatario "
                                "and dsStatus = :status and dsLancamento = :numeroLancamento "
                                "Order by ") + parcela::ordemDoVencimento() + QStringLiteral(", ") + parcela::ordemDaParcela() +
                 QStringLiteral(" For Update"));
        chave();
        q.enfileirar();
    }
    //    Only the instalments the operator was shown: the open ones, and
    //    the settled ones accepted with Yes while each still holds what
    //    was shown (held here until the commit). One settled or changed on
    //    another till since the question is never deleted unasked: one left
    //    refuses all.
    for (const ParcelaQuitada& p : quitadasAceitas) {
        db::EscritaNaLinhaLida mostrada(QStringLiteral("Parcela"),
                                        QStringLiteral("cdPessoa = :PESSOA and dsStatus = :STATUS and dsLancamento = "
                                                       ":LANCTO and dsDocumento = :DOCUMENTO"));
        mostrada.definir(QStringLiteral("vlAmortizado"), p.vlAmortizado, p.vlAmortizado)
            .definir(QStringLiteral("dtPagamento"), p.dtPagamento, p.dtPagamento)
            .param(QStringLiteral("PESSOA"), pedido.cdPessoa)
            .param(QStringLiteral("STATUS"), pedido.dsStatus)
            .param(QStringLiteral("LANCTO"), pedido.dsLancamento)
            .param(QStringLiteral("DOCUMENTO"), p.dsDocumento);
        escreverNaLinhaLida(mostrada, q, mensagemParcelaMudouNoCaminho(p.dsDocumento));
    }
    QStringList marcasAceitas;
    for (qsizetype i = 0; i < quitadasAceitas.size(); ++i) marcasAceitas << QStringLiteral(":ACEITA%1").arg(i);
    q.setSQL(QStringLiteral("Delete From Parcela Where cdPessoa = :codigoDestinatario and dsStatus = :status "
                            "and dsLancamento = :numeroLancamento and ((dtPagamento is null and "
                            "(vlAmortizado is null or vlAmortizado <= 0))") +
             (marcasAceitas.isEmpty()
                  ? QString()
                  : QStringLiteral(" or dsDocumento in (%1)").arg(marcasAceitas.join(QStringLiteral(", ")))) +
             QLatin1Char(')'));
    chave();
    for (qsizetype i = 0; i < quitadasAceitas.size(); ++i)
        q.param(QStringLiteral("ACEITA%1").arg(i), quitadasAceitas.at(i).dsDocumento);
    q.execSQL();
    {
        db::Query r(conexao_);
        r.setSQL(QStringLiteral("Select dsDocumento From Parcela Where cdPessoa = :codigoDestinatario "
                                "and dsStatus = :status and dsLancamento = :numeroLancamento ") +
                 ORDEM_DAS_PARCELAS);
        r.param(QStringLiteral("codigoDestinatario"), pedido.cdPessoa);
        r.param(QStringLiteral("status"), pedido.dsStatus);
        r.param(QStringLiteral("numeroLancamento"), pedido.dsLancamento);
        r.open();
        if (!r.eof()) {
            // Asked about none: the next confirmation asks about it.
            if (quitadasAceitas.isEmpty()) throw Recusa(mensagemParcelaQuitadaNoCaminho());
            throw Recusa(mensagemParcelaPagaNoCaminho(r.campo(0).asString().trimmed()));
        }
    }
    passo('c');

    // d. The sale's own bank row (transfer/PIX at the sale), never a
    //    settlement's row of the same number and day, nor another sale's of
    //    that number: a row naming a receipt goes only with the sale's own
    //    receipt (one naming none, as older versions stored it, by the
    //    number and day alone).
    const QDate dia = pedido.dtEmissao.date();
    const QDate diaSeguinte = dia.addDays(1);
    QStringList marcasRecibo;
    for (qsizetype i = 0; i < recibos.size(); ++i) marcasRecibo << QStringLiteral(":RECIBO%1").arg(i);
    q.setSQL(QStringLiteral("Delete From MovConta Where dsCheque = :numeroLancamento and dtdata >= :DIA "
                            "and dtdata < :DIA_SEGUINTE and dsHistorico = 'Transferencia/PIX no ato da venda' "
                            "and (nrRecibo is null") +
             (recibos.isEmpty() ? QString()
                                : QStringLiteral(" or nrRecibo in (%1)").arg(marcasRecibo.join(QStringLiteral(", ")))) +
             QLatin1Char(')'));
    for (qsizetype i = 0; i < recibos.size(); ++i) q.param(QStringLiteral("RECIBO%1").arg(i), recibos.at(i));
    q.param(QStringLiteral("numeroLancamento"), pedido.dsLancamento);
    q.param(QStringLiteral("DIA"), dia);
    q.param(QStringLiteral("DIA_SEGUINTE"), diaSeguinte);
    q.execSQL();
    //    The cheques the sale took, while they stand as it wrote them (to
    //    clear, not returned): the customer takes them back. A cheque of a
    //    settlement names no order. Not returned by the mark's one rule
    //    (core/ValorCheque.h): the 'N' or '' another program writes is the
    //    NULL this one writes, as the look-up and the credit check read it.
    q.setSQL(QStringLiteral("Delete From Cheque Where cdPessoa = :PESSOA and dsNota = :numeroLancamento "
                            "and dtcadastro >= :DIA and dtcadastro < :DIA_SEGUINTE and ") + statusSql(QStringLiteral("dsStatus"), {"A"}) + QStringLiteral(" "
                            "and ") + cheque::situacao() + QStringLiteral(" <> 'D'"));
    q.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
    q.param(QStringLiteral("numeroLancamento"), pedido.dsLancamento);
    q.param(QStringLiteral("DIA"), dia);
    q.param(QStringLiteral("DIA_SEGUINTE"), diaSeguinte);
    q.execSQL();
    passo('d');

    // e. The card receivables the store wrote for this order, with their
    //    instalments (core/RecebivelCartao); then those under the order's
    //    own customer and number. A receivable its rows cannot tell from
    //    another sale's stays, and the operator is told.
    for (const TChaveRecebivel& r : recebiveis.daVenda) {
        for (const char* tabela : {"Caixa", "Parcela", "Lancto"}) {
            q.setSQL(QStringLiteral("Delete From %1 Where cdPessoa = :PESSOA and dsLancamento = :N and %2")
                         .arg(QLatin1String(tabela), lancamento::recebivelDeCartao()));
            q.param(QStringLiteral("PESSOA"), r.cdPessoa);
            q.param(QStringLiteral("N"), r.dsLancamento);
            q.execSQL();
        }
    }
    for (const char* tabela : {"Caixa", "Parcela", "Lancto"}) {
        q.setSQL(QStringLiteral("Delete From %1 Where cdPessoa = :codigoDestinatario and %2 "
                                "and dsLancamento = :numeroLancamento")
                     .arg(QLatin1String(tabela), lancamento::recebivelDeCartao()));
        q.param(QStringLiteral("codigoDestinatario"), pedido.cdPessoa);
        q.param(QStringLiteral("numeroLancamento"), pedido.dsLancamento);
        q.execSQL();
    }
    passo('e');

    // f. A bookstore frees its pre-sale.
    if (isLivraria(conexao_)) {
        q.setSQL(QStringLiteral("Update Orcamento set dsImpresso = 'N', dsEmUso = 'N' Where cdCliente = :CLIENTE "
                                "and dsLancamento_1 = :LANCTO"));
        q.param(QStringLiteral("CLIENTE"), pedido.cdPessoa);
        q.param(QStringLiteral("LANCTO"), pedido.dsLancamento);
        q.execSQL();
    }
    passo('f');

    // g. The linked pre-sale or service order: reused (the order goes, with
    //    its items), or deleted on the installations that ask for it.
    if (reaproveitar) {
        q.setSQL(QStringLiteral("Delete From IteLctoLote Where cdPessoa = :codigoDestinatario and dsStatus = :status "
                                "and dsLancamento = :numeroLancamento"));
        chave();
        q.execSQL();
        q.setSQL(QStringLiteral("Delete From IteLcto Where cdPessoa = :codigoDestinatario and dsStatus = :status "
                                "and dsLancamento = :numeroLancamento"));
        chave();
        q.execSQL();
        q.setSQL(QStringLiteral("Delete From Lancto Where cdPessoa = :codigoDestinatario and dsStatus = :status "
                                "and dsLancamento = :numeroLancamento"));
        chave();
        q.execSQL();
        //    Its use of loyalty points goes with it (the points come back, as
        //    a cancelled order's do): left, the use would join the sale that
        //    takes the pre-sale's number again and spend the points once more.
        q.setSQL(QStringLiteral("Delete From UsoPontos Where dsLancamento = :numeroLancamento and dsStatus = :status "
                                "and COALESCE(cdPessoaLancto, cdPessoa) = :codigoDestinatario"));
        chave();
        q.execSQL();
        q.setSQL(QStringLiteral("Update Orcamento set cdProfissional = null, "
                                "dsImpresso = CASE WHEN COALESCE(nrObjeto, 0) > 0 THEN 'A' ELSE 'N' END, "
                                "dsLancamento_1 = null, dsEmUso = 'N' "
                                "Where dsLancamento_1 = :dsLancamento_1 and cdCliente = :cdCliente"));
        q.param(QStringLiteral("dsLancamento_1"), pedido.dsLancamento);
        q.param(QStringLiteral("cdCliente"), pedido.cdPessoa);
        q.execSQL();
    } else if (ambiente_.excluirPrevendaAoCancelar) {
        q.setSQL(QStringLiteral("Delete From Orcamento Where dsLancamento_1 = :dsLancamento_1 "
                                "and cdCliente = :cdCliente"));
        q.param(QStringLiteral("dsLancamento_1"), pedido.dsLancamento);
        q.param(QStringLiteral("cdCliente"), pedido.cdPessoa);
        q.execSQL();
    }
    // The stored orders this sale sold can be sold again.
    q.setSQL(QStringLiteral("Delete From PedidoVendido Where dsLancamentoVenda = :LANCTO and cdPessoaVenda = :PESSOA"));
    q.param(QStringLiteral("LANCTO"), pedido.dsLancamento);
    q.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
    q.execSQL();
    passo('g');

    // h. The customer credit the order used: to the documents the lines of
    //    its settlement's receipts name, which go with it; an order stored
    //    before its receipts named it gives back what its till row tells.
    if (!devolverCreditoPelosRecibos(q, pedido) && !creditoBaixadoGravado(pedido) && creditoUsado > Currency())
        devolverCredito(q, pedido, creditoUsado);
    passo('h');

    // i. Stock and batches, once per item row; the rows held first in the
    //    one order of every writer of stock (a sale moving the same products
    //    in another order waits, never holds one this waits for).
    {
        TEstoqueAMover estoque;
        for (const TPedidoEncontrado::Item& item : pedido.itens) {
            if (item.flEstoque == 1) estoque.produtos.insert(item.cdProduto);
            for (const TPedidoEncontrado::Item::ParteLote& parte : item.lotes)
                estoque.lotes.insert({item.cdProduto, parte.nrLote});
        }
        travarEstoqueEmOrdem(q, estoque);
    }
    for (const TPedidoEncontrado::Item& item : pedido.itens) {
        if (item.flEstoque == 1) {
            const bool entrada = cfopDeEntradaOuSaida(item.dsCFOP);
            q.setSQL(entrada ? QStringLiteral("Update Produto Set nrQtdReal = ROUND(CAST(nrQtdReal - :QTD AS "
                                              "NUMERIC(18,6)), 3), dsAtivo = 'S' Where cdProduto = :COD_PRODUTO")
                             : QStringLiteral("Update Produto Set nrQtdReal = ROUND(CAST(nrQtdReal + :QTD AS "
                                              "NUMERIC(18,6)), 3), dsAtivo = 'S' Where cdProduto = :COD_PRODUTO"));
            q.param(QStringLiteral("QTD"), item.nrQtd);
            q.param(QStringLiteral("COD_PRODUTO"), item.cdProduto);
            q.execSQL();
        }
        devolverLote(q, item);
    }
    passo('i');
}

void TCancelamentoPedido::devolverCredito(db::Query& q, const TPedidoEncontrado& pedido, Currency creditoUsado) {
    struct Parcela {
        int cdPessoa;
        QString dsLancamento;
        QString dsDocumento;
        Currency vlAmortizado;
        QDate dtPagamento;
        // What is not another sale's: the amortisation less the lines of the
        // receipts that name a sale (each of those gives its own back).
        Currency livre;
    };
    QList<Parcela> parcelas;
    {
        db::Query c(conexao_);
        c.setSQL(QStringLiteral("Select P.cdPessoa, P.dsLancamento, P.dsDocumento, P.vlAmortizado, P.dtPagamento, "
                                "(Select COALESCE(SUM(I.vlPagamento), 0) From IteRecibo I Inner Join Recibo R "
                                "On R.idRecibo = I.nrRecibo Where R.cdPessoa = P.cdPessoa and R.dsLancamentoVenda "
                                "is not null and I.dsLancamento = P.dsLancamento and I.dsDocumento = P.dsDocumento) "
                                "as Nomeado "
                                "From Parcela P {NOLOCK} Inner Join Lancto L {NOLOCK} "
                                "On L.dsLancamento = P.dsLancamento and L.cdPessoa = P.cdPessoa "
                                "and L.dsStatus = P.dsStatus "
                                "Where P.cdPessoa = :PESSOA and ") + lancamento::creditoDoCliente(QStringLiteral("L")) +
                 QStringLiteral(" and P.vlAmortizado > 0 "
                                "Order by P.dsLancamento, P.dsDocumento"));
        c.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
        c.open();
        for (; !c.eof(); c.next()) {
            Parcela p{c.campo(0).asInteger(), c.campo(1).asString(), c.campo(2).asString(),
                      c.campo(3).asCurrency(), c.campo(4).asDate(), Currency()};
            p.livre = p.vlAmortizado - c.campo(5).asCurrency();
            if (p.livre > Currency()) parcelas << p;
        }
    }
    // The largest free amortisation first.
    std::stable_sort(parcelas.begin(), parcelas.end(),
                     [](const Parcela& a, const Parcela& b) { return a.livre > b.livre; });
    // What each document gets, decided before any is written; then the
    // documents are held in the one order and written.
    QList<std::pair<Parcela, Currency>> devolucoes;
    Currency restante = creditoUsado;
    for (const Parcela& p : parcelas) {
        if (restante <= Currency()) break;
        const Currency devolvido = restante >= p.livre ? p.livre : restante;
        devolucoes.append({p, devolvido});
        restante -= devolvido;
    }
    QList<DocumentoDeCredito> documentos;
    for (const auto& [p, devolvido] : devolucoes) documentos << DocumentoDeCredito{p.cdPessoa, p.dsLancamento, p.dsDocumento};
    travarCreditoEmOrdem(q, documentos);
    for (const auto& [p, devolvido] : devolucoes)
        devolverAoDocumento(q, p.cdPessoa, p.dsLancamento, p.dsDocumento, p.vlAmortizado, p.dtPagamento, devolvido);
}

bool TCancelamentoPedido::creditoBaixadoGravado(const TPedidoEncontrado& pedido) {
    db::Query c(conexao_);
    c.setSQL(QStringLiteral("Select vlCreditoBaixado From Lancto Where dsLancamento = :LANCTO and cdPessoa = :PESSOA "
                            "and dsStatus = :STATUS"));
    ligarVenda(c, pedido);
    c.open();
    return !c.eof() && !c.campo(0).isNull();
}

bool TCancelamentoPedido::devolverCreditoPelosRecibos(db::Query& q, const TPedidoEncontrado& pedido) {
    const QString daVenda = QStringLiteral(
        "R.dsLancamentoVenda = :LANCTO and R.cdPessoaVenda = :PESSOA and R.dsStatusVenda = :STATUS");
    struct Devolucao {
        int cdPessoa = 0;
        QString lancamento;
        QString documento;
        Currency valor;
    };
    // One per document, however many lines took from it.
    QList<Devolucao> devolucoes;
    bool nomeada = false;
    {
        db::Query c(conexao_);
        c.setSQL(QStringLiteral("Select R.cdPessoa, I.dsLancamento, I.dsDocumento, I.vlPagamento From Recibo R "
                                "Left Join IteRecibo I On I.nrRecibo = R.idRecibo Where ") +
                 daVenda + QStringLiteral(" Order by I.dsLancamento, I.dsDocumento"));
        ligarVenda(c, pedido);
        c.open();
        for (; !c.eof(); c.next()) {
            nomeada = true;
            if (c.campo(1).isNull()) continue;
            const Devolucao d{c.campo(0).asInteger(), c.campo(1).asString().trimmed(), c.campo(2).asString().trimmed(),
                              c.campo(3).asCurrency()};
            if (!devolucoes.isEmpty() && devolucoes.last().cdPessoa == d.cdPessoa &&
                devolucoes.last().lancamento == d.lancamento && devolucoes.last().documento == d.documento)
                devolucoes.last().valor += d.valor;
            else
                devolucoes << d;
        }
    }
    if (!nomeada) return false;
    // Each document read as it stands, then all held in the one order, then
    // written: one another till changed since the read refuses.
    struct Escrita {
        const Devolucao* d;
        Currency amortizado;
        QDate pagamento;
        Currency devolvido;
    };
    QList<Escrita> escritas;
    for (const Devolucao& d : devolucoes) {
        db::Query c(conexao_);
        c.setSQL(QStringLiteral("Select vlAmortizado, dtPagamento From Parcela Where cdPessoa = :PESSOA and ") +
                 lancamento::creditoDoCliente() +
                 QStringLiteral(" and dsLancamento = :LANCTO and dsDocumento = :DOCUMENTO"));
        c.param(QStringLiteral("PESSOA"), d.cdPessoa);
        c.param(QStringLiteral("LANCTO"), d.lancamento);
        c.param(QStringLiteral("DOCUMENTO"), d.documento);
        c.open();
        // A document the back office took away has nothing to get back.
        if (c.eof()) continue;
        const Currency amortizado = c.campo(0).asCurrency();
        const QDate pagamento = c.campo(1).isNull() ? QDate() : c.campo(1).asDate();
        c.close();
        const Currency devolvido = std::min(d.valor, amortizado);
        if (devolvido <= Currency()) continue;
        escritas << Escrita{&d, amortizado, pagamento, devolvido};
    }
    QList<DocumentoDeCredito> documentos;
    for (const Escrita& e : escritas) documentos << DocumentoDeCredito{e.d->cdPessoa, e.d->lancamento, e.d->documento};
    travarCreditoEmOrdem(q, documentos);
    for (const Escrita& e : escritas)
        devolverAoDocumento(q, e.d->cdPessoa, e.d->lancamento, e.d->documento, e.amortizado, e.pagamento, e.devolvido);
    q.setSQL(QStringLiteral("Delete From IteRecibo Where nrRecibo in (Select R.idRecibo From Recibo R Where ") +
             daVenda + QLatin1Char(')'));
    ligarVenda(q, pedido);
    q.execSQL();
    q.setSQL(QStringLiteral("Delete From Recibo Where ") + QString(daVenda).remove(QStringLiteral("R.")));
    ligarVenda(q, pedido);
    q.execSQL();
    return true;
}

void TCancelamentoPedido::devolverLote(db::Query& q, const TPedidoEncontrado::Item& item) {
    // Only the quantities the store recorded: a line stored without them
    // gives its batch nothing (the operator is told, loteSemQuantidade).
    // Each part is what the store subtracted from the batch's free row.
    for (const TPedidoEncontrado::Item::ParteLote& parte : item.lotes) {
        q.setSQL(saldo_lote::sqlTirar(QStringLiteral("QTD"), QStringLiteral("LOTE"), QStringLiteral("CD")));
        q.param(QStringLiteral("QTD"), -parte.nrQtd);
        q.param(QStringLiteral("LOTE"), parte.nrLote);
        q.param(QStringLiteral("CD"), item.cdProduto);
        q.execSQL();
    }
}

QString avisoLotesNaoDevolvidos(const TPedidoEncontrado& pedido) {
    QStringList lotes;
    for (const TPedidoEncontrado::Item& i : pedido.itens)
        if (i.loteSemQuantidade())
            lotes << QStringLiteral("produto %1, lote %2 (item %3, quantidade %4)")
                         .arg(i.cdProduto)
                         .arg(i.nrLote)
                         .arg(i.cdIteLcto)
                         .arg(QString::number(i.nrQtd, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(',')));
    if (lotes.isEmpty()) return {};
    return QStringLiteral("Este pedido foi gravado sem a quantidade tirada de cada lote: o estoque dos produtos foi "
                          "devolvido, mas nada foi devolvido a estes lotes; confira-os:\r") +
           lotes.join(QLatin1Char('\r'));
}

QString avisoRecebiveisMantidos(const QList<TChaveRecebivel>& mantidos) {
    if (mantidos.isEmpty()) return {};
    QStringList nomes;
    for (const TChaveRecebivel& r : mantidos)
        nomes << QStringLiteral("%1 (administradora %2)").arg(r.dsLancamento).arg(r.cdPessoa);
    return QStringLiteral("Outra venda tem este número no mesmo dia e caixa, e os recebíveis de cartão ") +
           nomes.join(QStringLiteral(", ")) +
           QStringLiteral(" não puderam ser separados dos dela: ficaram como estavam. Confira-os no financeiro.");
}

QString TCancelamentoPedido::lerPontosJaUsados(const TPedidoEncontrado& pedido) {
    if (pedido.valor <= Currency() || !pedido.dtEmissao.isValid()) return {};
    // A purchase counts for the points from the day after its own: a use on
    // that day or later, on a live sale (this order is already marked
    // cancelled, so its own prize, which comes back, is not one), may have
    // spent them. The first such use is the one that did.
    db::Query c(conexao_);
    c.setSQL(QStringLiteral("Select U.dtUso, U.dsLancamento, P.dsPremio From UsoPontos U {NOLOCK} "
                            "Inner Join Lancto L {NOLOCK} On L.dsLancamento = U.dsLancamento "
                            "and L.dsStatus = U.dsStatus and L.cdPessoa = COALESCE(U.cdPessoaLancto, U.cdPessoa) "
                            "Left Join Premio P {NOLOCK} On P.idPremio = U.idPremio "
                            "Where U.cdPessoa = :PESSOA and U.dtUso >= :DESDE and ") +
             lancamento::linhaNaoCancelada(QStringLiteral("L")) +
             QStringLiteral(" Order by U.dtUso, U.idUso"));
    c.param(QStringLiteral("PESSOA"), pedido.cdPessoa);
    c.param(QStringLiteral("DESDE"), db::dataHoraLocal(pedido.dtEmissao.date().addDays(1), QTime(0, 0)));
    c.open();
    if (c.eof()) return {};
    return avisoPontosJaUsados(c.campo(2).asString().trimmed(), c.campo(1).asString().trimmed(),
                               c.campo(0).asDateTime().date());
}

QString avisoPontosJaUsados(const QString& premio, const QString& lancamento, const QDate& dia) {
    if (lancamento.isEmpty()) return {};
    return QStringLiteral("Os pontos de fidelidade deste pedido já foram usados no prêmio %1 (lançamento %2, em %3): "
                          "o prêmio não volta com o cancelamento, e o saldo de pontos do cliente não fica negativo. "
                          "Confira com o cliente.")
        .arg(premio.isEmpty() ? QStringLiteral("(sem nome)") : premio, lancamento,
             dia.toString(QStringLiteral("dd/MM/yyyy")));
}

QString avisosDoCancelamento(const TPedidoEncontrado& pedido, const QList<TChaveRecebivel>& mantidos,
                             const QString& pontosUsados) {
    QStringList avisos;
    for (const QString& aviso : {avisoLotesNaoDevolvidos(pedido), avisoRecebiveisMantidos(mantidos), pontosUsados})
        if (!aviso.isEmpty()) avisos << aviso;
    return avisos.join(QStringLiteral("\r\r"));
}
