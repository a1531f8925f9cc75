#include "sale/store/GravacaoVenda.h"

#include "core/ClienteNaGravacao.h"
#include "core/EstoqueEmOrdem.h"
#include "core/Funcoes.h"
#include "core/FuncoesArquivo.h"
#include "core/LinhaDoLog.h"
#include "core/LogEventos.h"
#include "core/NEGUsoPontos.h"
#include "core/NotaEletronica.h"
#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "payment/CaixaOperacoes.h"
#include "sale/store/ConfirmacaoLancamento.h"
#include "sale/imports/FinalizacaoComanda.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "payment/LiquidacaoCredito.h"
#include "payment/SituacaoFinanceira.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "core/RecebivelCartao.h"
#include "core/HistoricosCaixa.h"
#include "sale/store/RotinasVenda.h"
#include "fiscal/SaldoDoLote.h"
#include "fiscal/TotaisNF.h"
#include "fiscal/item/ImpostosItem.h"
#include "platform/money/TextoDecimal.h"

#include <QSet>

#include <QCoreApplication>
#include <QDate>

namespace {

// A pre-sale's number as an integer: 0 when it is no number.
int numeroOuZero(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Empty is 0; any other text that is no integer stops the store.
int inteiroOuFalha(const QString& texto, const QString& oQue) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) throw Excecao(QStringLiteral("%1 '%2' não é um número inteiro válido").arg(oQue, texto));
    return n;
}

// A code that converts to a non-zero integer, else NULL.
QVariant codigoOuNulo(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok && n != 0 ? QVariant(n) : QVariant(QMetaType(QMetaType::Int));
}

bool positivo(Currency c) { return c > Currency(); }

// First digit of the CFOP: 1, 2 and 3 are entries.
bool cfopDeEntrada(const QString& cfop) {
    if (cfop.isEmpty() || !cfop.at(0).isDigit())
        throw Excecao(QStringLiteral("'%1' não é um CFOP válido").arg(cfop));
    const QChar c = cfop.at(0);
    return c == QLatin1Char('1') || c == QLatin1Char('2') || c == QLatin1Char('3');
}

Currency valorPositivoOuZero(const std::unique_ptr<TPagamentoEmCrediario>& p) { return p ? p->valor : Currency(); }

// The sale writes MovConta rows: transfers that name an account.
bool temMovimentoBancario(const TPagamentoComposto* p) {
    if (!p || !p->transferencia || !positivo(p->transferencia->valor)) return false;
    for (const TTransferencia* tr : p->transferencia->listaTransferencias)
        if (!tr->_conta.isEmpty()) return true;
    return false;
}

// The sale writes Cheque rows.
bool temCheques(const TPagamentoComposto* p) {
    return p && p->cheque && positivo(p->cheque->valor) && !p->cheque->cheques.isEmpty();
}

// PostgreSQL: the receipt this transaction has just inserted, as SQL: the
// value its insert took from the receipts' sequence in this session (the
// receipt's number is not back yet while the writes go without waiting).
QString sqlReciboDaSessao() {
    return QStringLiteral("currval(COALESCE(pg_get_serial_sequence('recibo', 'idrecibo'), 'recibo_idrecibo_seq'))");
}

// Rows of a multi-row insert: a few fixed counts, so that the statements stay
// prepared on the connection (small sales go in one statement).
int linhasPorInstrucao(int restantes) {
    for (int n : {16, 8, 4, 3, 2})
        if (restantes >= n) return n;
    return 1;
}

// The loaded launches the sale turns into its note once: every order on the
// sale tab; on the NF-e tab those loaded as orders of goods (launch type 1)
// and the returns and transfers (launch type 2: their goods go back to stock
// by this note). A service order may be referenced again by a service note.
// On the sale tab the sale charges them, so none may be a sale already paid.
QList<TPedidoAVender> pedidosAVender(const TVendaParaGravar& v) {
    QList<TPedidoAVender> r;
    if (v.listaDePedidos && (v.isNFC || v.tipoLancamentoNFe == 1))
        for (const TPedido* p : *v.listaDePedidos)
            if (!p->_numero.trimmed().isEmpty())
                r.push_back({p->_numero, p->_codigoPessoa, v.isNFC,
                             TPedidoAVender::Lido{p->_valor, p->_vDesconto, p->_linhasLidas}});
    if (v.listaDeDevCliente && !v.isNFC && v.tipoLancamentoNFe == 2)
        for (const TDevCliente* d : *v.listaDeDevCliente)
            if (!d->_numero.trimmed().isEmpty()) {
                TPedidoAVender a{d->_numero, d->_codigoPessoa, false, std::nullopt};
                a.status = d->_status;
                r.push_back(a);
            }
    return r;
}

} // namespace

TGravacaoVenda::TGravacaoVenda(db::Conexao& conexao, TRegistroDeEventos* registro)
    : conexao_(conexao), registro_(registro) {}

// --- small routines ------------------------------------------------------------------

int TGravacaoVenda::getQtdParcelas(const TPagamentoComposto* p, bool semFinanceiro, bool temPedidos) {
    int n = 0;
    if (p) {
        n = positivo(p->valorPagoAvista()) ? 1 : 0;
        if (p->cartao && !p->cartao->cartoes.isEmpty()) n = p->cartao->cartoes.Items(0)->numeroParcelas;
        if (p->crediario && positivo(p->crediario->valor)) n += p->crediario->parcelas.Count();
    }
    if (n == 0 && !semFinanceiro) n = 1;
    return temPedidos ? 0 : n;
}

QString TGravacaoVenda::documentoParcela(const QString& lancamento, int n, int total) {
    const QString d = lancamento + QLatin1Char('-') + QString::number(n) + QLatin1Char('/') + QString::number(total);
    return d.size() > 10 ? d.right(10) : d;
}

void TGravacaoVenda::renumerarItens(TLista<TItemNF>* itens) {
    if (!itens) return;
    for (int i = 0; i < itens->Count(); ++i) itens->Items(i)->_numeroItem = i + 1;
}

// --- the store ---------------------------------------------------------------------

void TGravacaoVenda::mostrarFalha(const QString& motivo) const {
    // Without a number (the database could not even give it) the text names none.
    const QString lancamento = numeroDaNota.trimmed().isEmpty()
                                   ? QStringLiteral("Não foi possível salvar o lançamento")
                                   : QStringLiteral("Não foi possível salvar o lançamento de número: ") + numeroDaNota;
    ui::mostrar({lancamento + QStringLiteral(". Motivo: ") + motivo, QStringLiteral("Erro ao salvar este pedido."),
                 ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
}

bool TGravacaoVenda::resolverConfirmacaoPendente(bool& gravado, QDeadlineTimer prazo) {
    gravado = false;
    try {
        TMarcaVendaGravada marca(*pendente_);
        marca.operacao = operacao_;
        gravado = confirmarVenda(conexao_, marca, prazo) == TSituacaoLancamento::Gravado;
        // Found not stored by claiming its key: the retry goes under the new
        // one, written into the screen's mark before anything is stored.
        operacao_ = marca.operacao;
    } catch (const std::exception&) {
        ui::mostrar({mensagemConfirmacaoImpossivel(pendente_->numero), QStringLiteral("Erro ao salvar este pedido."),
                     ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
        return false;
    }
    numeroDaNota = pendente_->numero;
    pendente_.reset();
    return true;
}

bool TGravacaoVenda::salvarNotaFiscal_Fase2(TVendaParaGravar& venda, const QString& cancelado) {
    // A committed sale is never written a second time (a second F2, a retry).
    if (gravada) return true;
    cancelado_ = cancelado;
    // One deadline for the whole retry: the store, a cut, the look-up.
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao_);
    // A COMMIT left unanswered is settled before anything is written again.
    bool gravado = false;
    if (pendente_ && !resolverConfirmacaoPendente(gravado, prazo)) return false;
    if (!gravado) {
        try {
            gravar(venda);
        } catch (const ErroCommitSemResposta&) {
            if (!resolverConfirmacaoPendente(gravado, prazo)) return false;
            if (!gravado) {
                mostrarFalha(motivoCommitNaoGravado());
                return false;
            }
        } catch (const db::ErroConexaoPerdida& e) {
            // The transaction went with the connection: nothing was stored.
            // (A server that did not answer in time had its connection cut:
            // told as the time-out, F2 again on a reopened connection.)
            if (e.tempoEsgotado())
                mostrarFalha(mensagemTempoEsgotado());
            else
                mostrarFalha(mensagemDe(e) + conselhoConexao());
            return false;
        } catch (const ErroClienteExcluido& e) {
            // Nothing was stored; the sale stays on screen for the operator
            // to choose the customer again.
            ui::aviso(mensagemDe(e), QStringLiteral("Atenção"));
            return false;
        } catch (const ErroSaldoDePontos& e) {
            // Another till used the points first: nothing was stored, the sale
            // stays on screen and the operator chooses again.
            ui::aviso(mensagemDe(e), QStringLiteral("Atenção"));
            return false;
        } catch (const std::exception& e) {
            // An earlier attempt of this sale took (its key is there): it is
            // stored under what that attempt reserved, never again.
            if (db::operacaoJaGravada(e) && reservado_) {
                numeroDaNota = reservado_->numero;
                statusLancto = reservado_->status;
                gravado = true;
            }
            if (!gravado) {
                // The transaction was rolled back by its guard. A wait for another
                // till's lock that ran out, or a server that did not answer in
                // time, is told as such: the sale stays for F2.
                const auto* erroBanco = dynamic_cast<const db::ErroBanco*>(&e);
                if (erroBanco && erroBanco->esperaPorBloqueio())
                    mostrarFalha(mensagemBancoOcupado());
                else if (erroBanco && erroBanco->tempoEsgotado())
                    mostrarFalha(mensagemTempoEsgotado());
                else if (erroBanco && (conexao_.caiu() || !conexao_.conectada()))
                    // A connection found closed (a reopening that did not hold).
                    mostrarFalha(mensagemDe(e) + conselhoConexao());
                else
                    mostrarFalha(mensagemDe(e));
                return false;
            }
        }
    }
    gravada = true;
    // The sale's event-log rows committed with it. What is left marks the
    // steps after the commit as done, so that a login that finds this sale
    // later runs none of them again; a failure here loses nothing (the
    // screen then lets the sale's mark go before those steps, as nothing
    // could tell a login they ran), so the operator is not told of it.
    try {
        if (registro_) db::concluirOperacao(conexao_, operacao_, {});
        passosReservados = registro_ != nullptr;
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Lançamento %1 gravado; a conclusão da operação não foi marcada: %2")
                                    .arg(numeroDaNota, mensagemDe(e));
    }
    return true;
}

void TGravacaoVenda::conferirPagamento(const TVendaParaGravar& v) {
    const TPagamentoComposto* p = v.pagamento;
    // No tenders by design: a launch without a financial part (an order, a
    // pre-sale kept as an order, an NF-e that generates no receivables) is
    // stored without going through the payment screen, and may still carry a
    // payment that holds only the customer's discount. It writes no payment
    // rows, so there is nothing to add up.
    if (!p || (v.semFinanceiro && p->montante().eZero())) return;
    // Every other sale (a zero sale, one paid by a prize taken as credit, a
    // comanda, with surcharge, discount or change) writes its tenders: they
    // add up to the amount due, or nothing is written.
    if (const QString motivo = p->motivoParaNaoGravar(); !motivo.isEmpty()) throw Excecao(motivo);
}

void TGravacaoVenda::gravar(TVendaParaGravar& v) {
    if (!v.dest || !v.totaisNF) throw Excecao(QStringLiteral("A venda não tem destinatário ou totais."));
    cdPessoa_ = inteiroOuFalha(v.dest->_CODIGO, QStringLiteral("O código do cliente"));
    numeracoesBloqueadas_ = false;
    reciboAdiado_.reset();
    contadorAdiado_.reset();

    // Before the transaction (nothing of the store waits on them): the
    // business date, read again from the server and parsed once, and the
    // number the counter is about to give, which a failure before the counter
    // answers tells the operator (the number itself is taken under the lock).
    numeroDaNota.clear();
    sequenciaPainel.clear();
    comandasParaLiberar.clear();
    // A refusal names no number: none is taken.
    conferirPagamento(v);
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("Select d.Data, (Select {TOP 1} COALESCE(nrPedidos + 1, 1) From Sequencial {NOLOCK} "
                            "Where cdCodigo = 1 {LIMIT 1}) as Proximo, h.hora, (Select {TOP 1} COALESCE(nrNotaD1 + 1, 1) "
                            "From Sequencial {NOLOCK} Where cdCodigo = 1 {LIMIT 1}) as Painel From (") +
             conexao_.dialeto().sqlDataServidor() + QStringLiteral(") d, (") +
             conexao_.dialeto().sqlHoraServidor() + QStringLiteral(") h"));
    try {
        q.open();
    } catch (const db::ErroBanco& e) {
        // A connection lost again right after it was reopened (its event-log
        // row lost the answer, say) is opened once more for this read, so
        // that a failure further on can name the number; never a read the
        // time-out cut (the server did not answer: the operator decides).
        if ((!conexao_.caiu() && conexao_.conectada()) || conexao_.emTransacao() || e.tempoEsgotado() ||
            conexao_.cortadaPorTempo())
            throw;
        conexao_.reabrirSeCaiu();
        q.open();
    }
    QString previsto, hora, senhaPrevista;
    const bool comPrevendas = v.listaDePrevendas && !v.listaDePrevendas->isEmpty();
    if (!q.eof()) {
        v.dataServidor = q.campo(0).asString();
        hora = q.campo(2).asString();
        if (!q.campo(1).isNull())
            previsto = QStringLiteral("%1").arg(q.campo(1).asLargeInt(), 6, 10, QLatin1Char('0'));
        if (v.painel && !comPrevendas && !q.campo(3).isNull())
            senhaPrevista = QStringLiteral("%1").arg(q.campo(3).asLargeInt(), 3, 10, QLatin1Char('0'));
    }
    q.close();
    dataServidor = v.dataServidor;
    hoje_ = converterDataServidor(dataServidor).date();   // an unreadable date stops the store
    diaDoCaixa_ = v.dataDoTurno.trimmed().isEmpty() ? hoje_ : converterDataServidor(v.dataDoTurno).date();
    if (v.listaDePrevendas && !v.listaDePrevendas->isEmpty()) previsto = v.listaDePrevendas->Items(0)->_numero;
    numeroDaNota = previsto;

    // Also before it, the header's and the items' rows, bound with every value
    // but the number: less work while the counter's lock is held.
    statusLancto = getStatusLancamento();
    if (v.listaDeItensCancelados && !v.listaDeItensCancelados->isEmpty()) renumerarItens(v.listaDeItensNF);
    // On PostgreSQL the header goes in the same statement as the first item
    // rows (header first): one round trip less under the lock.
    const bool lanctoComItens = conexao_.motor() == db::Motor::PostgreSQL && v.listaDeItensNF &&
                                !v.listaDeItensNF->isEmpty();
    std::vector<TInstrucaoPronta> itens =
        prepararTabIteLcto(v, lanctoComItens ? QStringLiteral("With l As (") + sqlTabLancto() + QStringLiteral(") ")
                                             : QString());
    TInstrucaoPronta lancto{std::make_unique<db::Query>(conexao_), QStringLiteral("N_NOTA"), 0, QString(), {}};
    if (lanctoComItens) {
        vincularTabLancto(v, *itens.front().q);
        itens.front().nomeDoNumeroSemLinha = QStringLiteral("N_NOTA");
    } else {
        lancto.q->setSQL(sqlTabLancto());
        vincularTabLancto(v, *lancto.q);
    }

    // On PostgreSQL the batches and stock of every item in one statement, bound here.
    std::unique_ptr<db::Query> estoque =
        conexao_.motor() == db::Motor::PostgreSQL ? prepararEstoqueNumaInstrucao(v) : nullptr;

    std::vector<TInstrucaoPronta> registros = prepararRegistros(v, hora);

    db::Query pessoa(conexao_);
    pessoa.setSQL(QStringLiteral("Update Pessoa Set dsAtivo = 'S' Where cdPessoa = :CD_CLIENTE and dsAtivo <> 'S'"));
    pessoa.param(QStringLiteral("CD_CLIENTE"), cdPessoa_);

    // On PostgreSQL the payment rows too (the instalments, their documents,
    // the receipt and its till rows, the numbering locks, the bank movements
    // and the cheques), bound with every value but the number: under the
    // counter's lock only the number is bound before they are sent.
    std::vector<TInstrucaoPronta> pagamento;
    const bool pagamentoAntes = conexao_.motor() == db::Motor::PostgreSQL;
    if (pagamentoAntes) {
        preparando_ = &pagamento;
        try {
            salvarTabParcela(q, v);
            salvarTabCheque(q, v);
            salvarTabIteLctoLote(q, v);
        } catch (...) {
            preparando_ = nullptr;
            throw;
        }
        preparando_ = nullptr;
    }

    // Without pre-sales the number comes from the counter in the same flight
    // as the writes: the server writes it in them, nothing waits for it.
    numeroNoServidor_ = conexao_.motor() == db::Motor::PostgreSQL &&
                        !(v.listaDePrevendas && !v.listaDePrevendas->isEmpty());
    if (numeroNoServidor_) {
        if (!lanctoComItens) calcularNumeroNoServidor(lancto);
        for (TInstrucaoPronta& linhas : itens) calcularNumeroNoServidor(linhas);
        for (TInstrucaoPronta& instrucao : pagamento) calcularNumeroNoServidor(instrucao);
        for (TInstrucaoPronta& registro : registros) calcularNumeroNoServidor(registro);
    }

    // Their texts prepared on the connection now (a text it keeps already
    // costs nothing): a new connection, or a new shape of sale, does not
    // prepare them while the counter is locked.
    if (!lanctoComItens) prepararNaConexao(*lancto.q);
    for (TInstrucaoPronta& linhas : itens) prepararNaConexao(*linhas.q);
    if (estoque) prepararNaConexao(*estoque);
    for (TInstrucaoPronta& instrucao : pagamento) prepararNaConexao(*instrucao.q);
    for (TInstrucaoPronta& registro : registros) prepararNaConexao(*registro.q);
    prepararNaConexao(pessoa);
    db::prepararOperacao(conexao_);

    // The queries outlive the transaction: they are released after the rollback.
    if (operacao_.vazia())
        operacao_ = db::novaOperacao(QStringLiteral("VENDA"), v.numeroDoCaixaECF.trimmed().toInt());
    // The mark as it will read if the counter gives the number expected:
    // written now, the mark right before the COMMIT is most often the same
    // and needs no writing under the counter's lock.
    if (antesDoContador) {
        TMarcaVendaGravada previsto = marcaDoLancamento(v, numeroDaNota, senhaPrevista);
        previsto.comandasParaLiberar = comandasPrevistas(v);
        db::sessaoSemViagem(conexao_, previsto.operacao);
        antesDoContador(previsto);
    }
    // BEGIN goes with the sale's first statements: the business date's read
    // has just found the connection answering.
    db::Transacao transacao(conexao_, db::Transacao::SemEsperar{});
    // The sale's operation key first: it travels with the next statement and
    // commits with the sale (a retry of a sale that took fails on it).
    db::registrarOperacao(conexao_, operacao_);
    // The customer, read again with its row held to the commit, before any
    // write (the server runs it first; the till does not wait for it here):
    // one another till deleted since the screen chose it stores nothing, and
    // a deletion that starts now waits for this store and then finds its
    // launch.
    nomeDoCliente_ = v.dest->_xNome;
    clienteAdiado_ = enfileirarClienteNaGravacao(conexao_, cdPessoa_);
    conferirCliente();
    // A failure of the steps below, whose reads answer the look too, is the
    // customer's when the customer is gone.
    QList<TPedidoAVender> pedidos;
    try {
        // The claim of the loaded pre-sales goes first: the header and the items
        // take the pre-sale's number, so a till that lost the race to invoice it
        // is told so here, before any of its writes could collide with the
        // winner's rows.
        atualizarPrevendasEMesas(true, q, v);
        // So do the loaded orders of goods: a till that lost the race to sell
        // one is told so here, before any write of its own.
        pedidos = pedidosAVender(v);
        if (!pedidos.isEmpty()) reservarPedidosNaGravacao(q, pedidos);
        // A restored note a launch already holds (the same XML restored and
        // sold again, here or on another till): read under the note's lock,
        // so of two tills storing it at once the second reads the first's
        // launch here and stores nothing.
        conferirNotaAindaNaoGravada(q, v);

        // The credit limit the payment screen found free, compared again with
        // the customer's row held: of two tills selling on the customer's
        // account at once, the second is told here and stores nothing.
        if (v.limiteDeCreditoAConferir) {
            TFigurasFinanceiras vistas;
            vistas.limite = v.limiteDeCreditoVisto.value_or(Currency());
            vistas.aVencer = v.saldoDevedorVisto;
            TSituacaoFinanceira(conexao_).conferirLimiteNaGravacao(cdPessoa_, hoje_, *v.limiteDeCreditoAConferir,
                                                                   v.limiteDeCreditoVisto ? &vistas : nullptr);
        }

        // The customer's credit the settlement will use, read and locked before
        // the counter's lock.
        if (liquidacaoDevida(v)) v.liquidacaoCredito->reservarCredito(q, v.pagamento->credito->valor, hoje_);
        conferirCliente();
    } catch (...) {
        conferirCliente();
        throw;
    }

    // The number, under the write lock held to the commit; no number, no sale.
    // On PostgreSQL the writes go without waiting, answered together before
    // the COMMIT; without pre-sales the counter goes in the same flight and
    // the writes take the number from the server, so from the counter's lock
    // to the COMMIT the till waits for the server once.
    salvarTabSequecial(v);
    TMarcaVendaGravada reservado;
    try {
        if (!lanctoComItens) executarComNumero(lancto);
        for (TInstrucaoPronta& linhas : itens) executarComNumero(linhas);
        travarEstoqueEmOrdem(q, v);
        if (estoque) {
            estoque->enfileirar();
        } else if (v.listaDeItensNF) {
            for (const TItemNF* item : *v.listaDeItensNF) {
                if (!item->_isProduto) continue;
                const int tipo = getTipoBaixaEstoque(item->_alterarEstoque);
                if (tipo > 0) salvarTabIteLote(q, *item);
                salvarEstoqueProduto(q, inteiroOuFalha(item->_codigo, QStringLiteral("O código do produto")), tipo,
                                     item->_CFOP, item->_quantidade);
            }
        }
        if (pagamentoAntes) {
            for (TInstrucaoPronta& instrucao : pagamento) executarComNumero(instrucao);
        } else {
            salvarTabParcela(q, v);
            salvarTabCheque(q, v);
            salvarTabIteLctoLote(q, v);
        }
        finalizarComandasDasPrevendas(q, v);

        pessoa.enfileirar();

        salvarTabIteComposicao(v);
        baixarComCreditoDoCliente(q, v);
        salvarRecebiveisCartao(q, v);
        // The use of the loyalty prize (nothing without a prize), against the
        // prize's customer, whose points are read again under a lock; on the
        // shift's business day (diaDoCaixa_) at the server's hour, the day the
        // screen counted them on when it offered the prize: on a shift past
        // midnight the server's day would count another window.
        if (v.premioFidelidade)
            TNEGUsoPontos::RegistraUsoPontosFidelidade(q, v.premioFidelidade, v.clienteSelecionado,
                                                       numeroDoLancamento(), statusLancto, cdPessoa_,
                                                       TDAOUsoPontos::momentoDoMovimento(q.conexao(), diaDoCaixa_));
        // The event-log rows: they commit with the sale or not at all.
        for (TInstrucaoPronta& registro : registros) executarComNumero(registro);
        // The orders it sold, under its number.
        if (!pedidos.isEmpty()) gravarPedidosVendidos(q, pedidos, numeroDoLancamento(), cdPessoa_, statusLancto);

        // Every write is answered before the COMMIT goes, so that a write the
        // server never finished leaves nothing in doubt.
        conexao_.aguardarEscritas();
        if (!clienteAdiado_->chegou)
            throw Excecao(QStringLiteral("O cadastro do cliente não foi lido pelo banco de dados."));
        conferirCliente();
        // What finds the launch again should the COMMIT's answer be lost: with
        // the number the writes took.
        // The panel ticket's number and the comandas to let out go in it too:
        // a stop before the ticket printed, or before the turnstile's files,
        // leaves them nowhere else.
        const QString& numeroTomado = numeroDoLancamento();
        reservado = marcaDoLancamento(v, numeroTomado, sequenciaPainel);
    } catch (...) {
        // The customer gone is the reason told, whatever failed after its
        // look; then a refusal of the counter (no counter row), whichever
        // statement of its flight failed after it; otherwise the number it
        // gave is the one the failure message names.
        conferirCliente();
        if (contadorAdiado_ && contadorAdiado_->chegou) numeroDoLancamento();
        throw;
    }
    reservado_ = reservado;
    if (reciboAdiado_) {
        if (!reciboAdiado_->chegou || reciboAdiado_->nulo || reciboAdiado_->valor < 1)
            throw Excecao(QStringLiteral("O número do recibo não foi devolvido pelo banco de dados."));
        TPagamentoComposto* p = v.pagamento;
        if (p && p->dinheiro && positivo(p->dinheiro->valor))
            p->dinheiro->numeroRecibo = QString::number(reciboAdiado_->valor);
    }
    if (antesDaConfirmacao) antesDaConfirmacao(reservado);
    pendente_ = static_cast<const TLancamentoReservado&>(reservado);
    try {
        transacao.confirmar();
    } catch (const db::ErroConexaoPerdida& e) {
        // The answer went with the connection: whether it was stored, the look-up tells.
        reservado_->momento = MomentoDaEscrita::CommitSemResposta;
        if (semRespostaDoCommit) {
            try {
                semRespostaDoCommit(*reservado_);
            } catch (const std::exception& falha) {
                qWarning().noquote() << "Marca da venda sem resposta do COMMIT não gravada:" << mensagemDe(falha);
            }
        }
        throw ErroCommitSemResposta(mensagemDe(e));
    } catch (...) {
        // The server answered with a failure: nothing was stored.
        pendente_.reset();
        throw;
    }
    pendente_.reset();
}

void TGravacaoVenda::conferirNotaAindaNaoGravada(db::Query& q, const TVendaParaGravar& v) {
    const QString chave = v.chaveAcessoNota.trimmed();
    if (!v.notaRestaurada || chave.isEmpty()) return;
    // The customer's row is held shared only: the note's own lock, to the
    // commit, makes a second till storing it wait here for the first's
    // launch (SQLite's write lock, taken at BEGIN, already does).
    const QString bloqueio = conexao_.dialeto().sqlBloqueioDeNumeracao();
    if (!bloqueio.isEmpty()) {
        q.setSQL(bloqueio);
        q.param(QStringLiteral("tabela"), QStringLiteral("Lancto.nrChvAcesso ") + chave);
        q.open();
        q.close();
    }
    q.setSQL(QStringLiteral("Select dsLancamento, cdPessoa From Lancto Where nrChvAcesso = :CHAVE "
                            "Order By dsLancamento, cdPessoa"));
    q.param(QStringLiteral("CHAVE"), chave);
    q.open();
    if (q.eof()) {
        q.close();
        return;
    }
    const QString lancamento = q.campo(QStringLiteral("dsLancamento")).asString().trimmed();
    const QString pessoa = q.campo(QStringLiteral("cdPessoa")).asString().trimmed();
    q.close();
    throw Excecao(QStringLiteral("A nota de chave %1 já está gravada no lançamento %2 do cliente %3: nada foi gravado "
                                 "de novo.")
                      .arg(chave, lancamento, pessoa));
}

void TGravacaoVenda::conferirCliente() const {
    conferirClienteNaGravacao(clienteAdiado_.get(), cdPessoa_, nomeDoCliente_);
}

QList<int> TGravacaoVenda::comandasPrevistas(const TVendaParaGravar& v) {
    // What the store's own finish of the comandas will collect (a finish of
    // the caller's collects none), read now, outside the transaction: any
    // failure only leaves the mark to be written again under the lock.
    QList<int> comandas;
    if (!v.UsaDulmDelivery || v.finalizacaoComanda || !v.listaDePrevendas || v.listaDePrevendas->isEmpty())
        return comandas;
    try {
        db::Query q(conexao_);
        for (const TPrevenda* prevenda : *v.listaDePrevendas)
            for (int comanda : comandasDaPrevenda(q, numeroOuZero(prevenda->_numero)))
                if (!comandas.contains(comanda)) comandas << comanda;
    } catch (const std::exception&) {
        comandas.clear();
    }
    return comandas;
}

TMarcaVendaGravada TGravacaoVenda::marcaDoLancamento(const TVendaParaGravar& v, const QString& numero,
                                                     const QString& senhaPainel) const {
    TMarcaVendaGravada m;
    m.numero = numero;
    m.senhaPainel = senhaPainel;
    // Filled by the store's finish of the comandas (none before it).
    m.comandasParaLiberar = comandasParaLiberar;
    m.cdPessoa = cdPessoa_;
    m.status = statusLancto;
    m.data = hoje_;
    m.valor = valorDoCabecalho_;
    m.caixa = v.numeroDoCaixaECF.trimmed().toInt();
    m.operacao = operacao_;
    m.totalNF = v.totaisNF->_vTotalNF;
    m.operador = v.codigoOperador.trimmed().toInt();
    m.comPrevendas = v.listaDePrevendas && !v.listaDePrevendas->isEmpty();
    if (v.abreGaveta) m.gaveta = TMarcaVendaGravada::Gaveta::PorAbrir;
    return m;
}

void TGravacaoVenda::salvarTabSequecial(const TVendaParaGravar& v) {
    if (numeroNoServidor_) {
        const TDonoDoNumero dono{cdPessoa_, statusLancto};
        contadorAdiado_ = enfileirarNumeroNotaFiscal(conexao_, v.painel, &dono);
        painelAdiado_ = v.painel;
        return;
    }
    // The number is taken and counted in one step: a NULL counter gives 1 and
    // the next sale 2. A note restored from an XML takes its number like any
    // sale, so the counter moves on for it too (else the next sale would
    // repeat it).
    const TDonoDoNumero dono{cdPessoa_, statusLancto};
    const TNumeroNotaFiscal numero = reservarNumeroNotaFiscal(conexao_, v.listaDePrevendas, v.painel, &dono);
    if (numero.numero.trimmed().isEmpty())
        throw Excecao(QStringLiteral("Não foi possível obter o número do lançamento."));
    numeroDaNota = numero.numero;
    if (v.painel && (!v.listaDePrevendas || v.listaDePrevendas->isEmpty())) sequenciaPainel = numero.sequenciaPainel;
}

const QString& TGravacaoVenda::numeroDoLancamento() {
    if (contadorAdiado_) {
        if (!contadorAdiado_->chegou) conexao_.aguardarEscritas();
        const TNumeroNotaFiscal numero = numeroDaResposta(contadorAdiado_.get(), painelAdiado_);
        contadorAdiado_.reset();
        numeroDaNota = numero.numero;
        if (painelAdiado_) sequenciaPainel = numero.sequenciaPainel;
    }
    return numeroDaNota;
}

void TGravacaoVenda::calcularNumeroNoServidor(TInstrucaoPronta& instrucao) {
    db::Query& q = *instrucao.q;
    const QString numero = numeroDoContadorNoServidor();
    const auto nome = [](const QString& n, int linha) -> QString {
        return (linha > 0 ? n + QLatin1Char('_') + QString::number(linha) : n).toLower();
    };
    QHash<QString, QString> expressoes;
    if (!instrucao.nomeDoNumeroSemLinha.isEmpty()) expressoes.insert(nome(instrucao.nomeDoNumeroSemLinha, 0), numero);
    for (int k = instrucao.linhas == 0 ? 0 : 1; !instrucao.nomeDoNumero.isEmpty() && k <= instrucao.linhas; ++k)
        expressoes.insert(nome(instrucao.nomeDoNumero, k), numero);
    for (const TInstrucaoPronta::TCampo& campo : instrucao.campos) {
        const QString n = nome(campo.nome, campo.linha);
        if (campo.parcela <= 0) {
            expressoes.insert(n, numero);
            continue;
        }
        // "<number>-n/N", its last ten characters (documentoParcela); the
        // placeholder keeps the part after the number.
        q.paraLinha(campo.linha);
        q.param(campo.nome, QStringLiteral("-%1/%2").arg(campo.parcela).arg(campo.total));
        expressoes.insert(n, QStringLiteral("right(") + numero + QStringLiteral(" || :") + n + QStringLiteral(", 10)"));
    }
    q.paraLinha(0);
    q.calcularNoServidor(expressoes);
    instrucao.nomeDoNumero.clear();
    instrucao.nomeDoNumeroSemLinha.clear();
    instrucao.campos.clear();
}

void TGravacaoVenda::prepararNaConexao(db::Query& q) {
    conexao_.devolverPreparada(conexao_.tomarPreparada(q.sqlPreparado()), true);
}

void TGravacaoVenda::inserirComNumeroDaTabela(db::Query& q, const QString& tabela, const QString& coluna,
                                              const QString& colunas, const QString& valores,
                                              const std::function<void(db::Query&)>& vincular) {
    if (conexao_.motor() != db::Motor::PostgreSQL) {
        inserirComMaxMaisUmJaBloqueada(q, tabela, coluna, colunas, valores, vincular);
        return;
    }
    // Its number is the engine's, under the lock taken before; nothing waits for it.
    db::Query& i = instrucao(q);
    i.setSQL(sqlInsercaoMaxMaisUm(tabela, coluna, colunas, valores));
    vincular(i);
    enviar(i);
}

void TGravacaoVenda::executarComNumero(TInstrucaoPronta& instrucao) {
    db::Query& q = *instrucao.q;
    if (!instrucao.nomeDoNumeroSemLinha.isEmpty()) {
        q.paraLinha(0);
        q.param(instrucao.nomeDoNumeroSemLinha, numeroDaNota);
    }
    if (!instrucao.nomeDoNumero.isEmpty() && instrucao.linhas == 0) q.param(instrucao.nomeDoNumero, numeroDaNota);
    for (int k = 1; !instrucao.nomeDoNumero.isEmpty() && k <= instrucao.linhas; ++k) {
        q.paraLinha(k);
        q.param(instrucao.nomeDoNumero, numeroDaNota);
    }
    for (const TInstrucaoPronta::TCampo& campo : instrucao.campos) {
        q.paraLinha(campo.linha);
        q.param(campo.nome, campo.parcela > 0 ? documentoParcela(numeroDaNota, campo.parcela, campo.total)
                                              : numeroDaNota);
    }
    q.paraLinha(0);
    enviar(q, instrucao.resposta);   // the list is sent: nothing is being prepared now
}

db::Query& TGravacaoVenda::instrucao(db::Query& q) {
    if (!preparando_) return q;
    preparando_->push_back({std::make_unique<db::Query>(conexao_), QString(), 0, QString(), {}});
    return *preparando_->back().q;
}

void TGravacaoVenda::enviar(db::Query& q, std::shared_ptr<const db::RespostaAdiada>* resposta) {
    if (preparando_) {
        preparando_->back().resposta = resposta;
        return;
    }
    if (resposta)
        *resposta = q.enfileirarComResposta();
    else
        q.enfileirar();
}

void TGravacaoVenda::paramNumero(db::Query& q, int linha, const QString& nome, int parcela, int total) {
    q.param(nome, parcela > 0 ? documentoParcela(numeroDaNota, parcela, total) : numeroDaNota);
    if (preparando_) preparando_->back().campos.push_back({linha, nome, parcela, total});
}

QString TGravacaoVenda::sqlTabLancto() {
    return QStringLiteral(
        "Insert Into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtMaterial, dtEmissao, Dt_Efefiva_E_S, "
        "nrParcelas, vlValor, dsUf, vlDesconto, vlAcrescimo, dsOBS, nrBaseCalculoIcms, nrValorIcms, nrBaseIcmsSub, "
        "nrIcmsSub, vlFrete, nrFrete, vlvalorProd, dsSerie, dsModelo, vlIpi_Nota, vlDesPAcessorias, vlSeguro, "
        "dsCancelado, cdComissao, vlComissao, AIDF, CDCOBRANCA, CDCONVENIO, cdTipoCartao, cdMedico, cdConvenio_H, "
        "cdPaciente, IND_PGTO, vlPIS, vlCOFINS, NRCHVACESSO, dsFlag, VL_FCP_UF_DEST, VL_ICMS_UF_DEST, VL_ICMS_UF_REM) "
        "Values (:N_NOTA, :COD_CLIENTE, :FL_STATUS, :FL_CENTRO_CUSTO, :DT_MATERIAL, :DT_EMISSAO, :DT_SAIDA, "
        ":QTD_PARCELAS, :VALOR_TOTAL, :ESTADO, :DESCONTO, :ACRESCIMO, :dsOBS, :BASE_C_ICMS, :VALOR_ICMS, "
        ":BASE_C_ICMSSUB, :ICMS_SUBSTITUTO, :VALOR_FRETE, 0, :VALOR_PRODUTOS, NULL, NULL, :VALOR_IPI, "
        ":VALOR_DESP_ACESSORIAS, :VLSEGURO, NULL, :COD_COMISSAO, :VALOR_COMISSAO, NULL, :CDCOBRANCA, :CDCONVENIO, "
        ":cdTipoCartao, :CDMEDICO, :CDCONVENIO_H, :CDPACIENTE, :IND_PGTO, :vlPIS, :vlCOFINS, :NRCHVACESSO, '1', "
        ":VL_FCP_UF_DEST, :VL_ICMS_UF_DEST, :VL_ICMS_UF_REM)");
}

void TGravacaoVenda::vincularTabLancto(const TVendaParaGravar& v, db::Query& q) {
    q.paraLinha(0);
    const TImpostosNF& t = *v.totaisNF;
    const TPagamentoComposto* p = v.pagamento;
    const Currency crediario = p ? valorPositivoOuZero(p->crediario) : Currency();
    const Currency cartao = p && p->cartao ? p->cartao->valor : Currency();
    const Currency dinheiro = p && p->dinheiro ? p->dinheiro->valor : Currency();

    // The discount the items took below their original prices, unless the
    // document discount is shown.
    Currency implicito;
    if (!(v.mostrarDescontoItemPrevenda || !t._vDesconto.eZero() || !v.notaDeVenda) && v.listaDeItensNF) {
        const Currency original = valorProdutosPrecoOriginal(v.listaDeItensNF);
        if (original > Currency()) implicito = original - t._vTotalProdutos;
        if (implicito < Currency()) implicito = Currency();
    }
    const Currency desconto = implicito.eZero() ? t._vDesconto : implicito;

    QString obs = v.dest->_observacao;
    if (v.listaDePrevendas && !v.listaDePrevendas->isEmpty())
        obs = v.dest->_observacao + QLatin1Char(' ') + v.listaDePrevendas->Items(0)->_observacao;

    QVariant convenio(QMetaType(QMetaType::Int)), tipoCartao(QMetaType(QMetaType::Int));
    if (positivo(cartao) && crediario.eZero() && !p->cartao->cartoes.isEmpty()) {
        const TCartao* c = p->cartao->cartoes.Items(0);
        if (c->codigo >= 1) {
            convenio = c->codigo;
            tipoCartao = c->getCodigoTipoCartao();
        }
    }
    const QString indPgto = positivo(crediario) ? QStringLiteral("1")
                            : positivo(dinheiro) ? QStringLiteral("0")
                                                 : QStringLiteral("2");

    const QDate hoje = hoje_;
    q.param(QStringLiteral("COD_CLIENTE"), cdPessoa_);
    q.param(QStringLiteral("FL_STATUS"), statusLancto);
    q.param(QStringLiteral("FL_CENTRO_CUSTO"), getTipoLancamento());
    if (v.hospitalar && v.hospitalar->_dataUsoMaterial.isValid())
        q.param(QStringLiteral("DT_MATERIAL"), v.hospitalar->_dataUsoMaterial);
    else
        q.paramNulo(QStringLiteral("DT_MATERIAL"));
    // A restored note keeps its key on the launch (the issuing program fills
    // it for the others).
    if (v.notaRestaurada && !v.chaveAcessoNota.trimmed().isEmpty())
        q.param(QStringLiteral("NRCHVACESSO"), v.chaveAcessoNota.trimmed());
    else
        q.paramNulo(QStringLiteral("NRCHVACESSO"));
    q.param(QStringLiteral("DT_EMISSAO"), hoje);
    q.param(QStringLiteral("DT_SAIDA"), hoje);
    q.param(QStringLiteral("QTD_PARCELAS"),
            getQtdParcelas(p, v.semFinanceiro, v.listaDePedidos && !v.listaDePedidos->isEmpty()));
    valorDoCabecalho_ = t._vTotalNF + t._vDesconto + implicito - t._vAcrescimo;
    q.param(QStringLiteral("VALOR_TOTAL"), valorDoCabecalho_);
    q.param(QStringLiteral("ESTADO"), v.dest->_UF);
    q.param(QStringLiteral("DESCONTO"), desconto);
    q.param(QStringLiteral("ACRESCIMO"), t._vAcrescimo);
    if (obs.isEmpty())
        q.paramNulo(QStringLiteral("dsOBS"));
    else
        q.param(QStringLiteral("dsOBS"), obs);
    q.param(QStringLiteral("BASE_C_ICMS"), t._vBcIcmsProdutos);
    q.param(QStringLiteral("VALOR_ICMS"), t._vIcmsProdutos);
    q.param(QStringLiteral("BASE_C_ICMSSUB"), t._vBcIcmsSTProdutos);
    q.param(QStringLiteral("ICMS_SUBSTITUTO"), t._vIcmsSTProdutos);
    q.param(QStringLiteral("VALOR_FRETE"), t._vFrete);
    q.param(QStringLiteral("VALOR_PRODUTOS"), t._vTotalProdutos);
    q.param(QStringLiteral("VALOR_IPI"), t._vIpiProdutos);
    q.param(QStringLiteral("VALOR_DESP_ACESSORIAS"), t._vOutrasDespAcessoria);
    q.param(QStringLiteral("VLSEGURO"), t._vSeg);
    q.param(QStringLiteral("COD_COMISSAO"), codigoOuNulo(v.dest->_codigoVendedor));
    q.param(QStringLiteral("VALOR_COMISSAO"), v.comissao);
    if (positivo(crediario))
        q.param(QStringLiteral("CDCOBRANCA"), p->crediario->codigoTipoCobranca);
    else
        q.paramNulo(QStringLiteral("CDCOBRANCA"));
    q.param(QStringLiteral("CDCONVENIO"), convenio);
    q.param(QStringLiteral("cdTipoCartao"), tipoCartao);
    const QVariant nulo(QMetaType(QMetaType::Int));
    q.param(QStringLiteral("CDMEDICO"), v.hospitalar ? codigoOuNulo(v.hospitalar->_codigoMedico) : nulo);
    q.param(QStringLiteral("CDCONVENIO_H"), v.hospitalar ? codigoOuNulo(v.hospitalar->_codigoConvenio) : nulo);
    q.param(QStringLiteral("CDPACIENTE"), v.hospitalar ? codigoOuNulo(v.hospitalar->_codigoPaciente) : nulo);
    q.param(QStringLiteral("IND_PGTO"), indPgto);
    q.param(QStringLiteral("vlPIS"), t._vPisProdutos);
    q.param(QStringLiteral("vlCOFINS"), t._vCofinsProdutos);
    q.param(QStringLiteral("VL_FCP_UF_DEST"), t._vFCPUFDest_Opc);
    q.param(QStringLiteral("VL_ICMS_UF_DEST"), t._vICMSUFDest_Opc);
    q.param(QStringLiteral("VL_ICMS_UF_REM"), t._vICMSUFRemet_Opc);
}

std::vector<TGravacaoVenda::TInstrucaoPronta> TGravacaoVenda::prepararTabIteLcto(TVendaParaGravar& v,
                                                                                  const QString& prefixo) {
    std::vector<TInstrucaoPronta> instrucoes;
    if (!v.listaDeItensNF) return instrucoes;
    const bool comServico = v.servicoNosItens || v.textoDeServico || (!v.isNFC && v.tipoLancamentoNFe == 5);
    const bool qupaComPrevenda =
        v.quantidadeConvertidaDaPrevenda && v.listaDePrevendas && !v.listaDePrevendas->isEmpty();
    const Currency custoFixo = v.custoFixoVariavel;

    const QString insercao =
        QStringLiteral("Insert Into IteLcto (cdIteLcto, cdProduto, dsLancamento, cdPessoa, dsStatus, vlUnitario_Desc, "
                       "vlUnitario, nrQtd, dsCfop, fl_Estoque, dsCancelado, nrNumeroItem, nrValorDesconto, "
                       "nrBaseCalculoIcms, bcFrete, nrBaseIcmsSub, nrValorIpi, nrAliquotaIcms, nrAliquotaIpi, "
                       "vlUnitario_Bruto, vlIcms_St, nrAliq_Pis, NRALIQ_COFINS, dsPis_CST, DSCOFINS_CST, VLPIS, "
                       "VLCOFINS, BCPIS, BCCOFINS, Red_BC, dsCST, vlDespAcessorias, conv_qtd, vlFrete, vlSeguro, "
                       "nrLote, dsValidade, id_Entrega") +
        (comServico ? QStringLiteral(", dsServico") : QString()) +
        QStringLiteral(", vlCompra, nrCustoAquisicao, nrCustoVenda) Values ");
    const QString tupla =
        QStringLiteral("(:CD_ITELCTO, :CD_PRODUTO, :N_LANCAMENTO, :CD_PESSOA, :FL_STATUS, :VL_UNITDESC, :VL_UNIT, "
                       ":QTD_REAL, :CFOP, :FL_ESTOQUE, NULL, :N_ITEM, :VALOR_DESCONTO, :BASE_C_ICMS, :bcFrete, "
                       ":BASE_C_ICMSSUB, :VALOR_IPI, :ALIQ_ICMS, :ALIQ_IPI, :VL_UNITARIOBRUTO, :VLICMS_ST, "
                       ":NRALIQ_PIS, :NRALIQ_COFINS, :DSPIS_CST, :DSCOFINS_CST, :VLPIS, :VLCOFINS, :BCPIS, :BCCOFINS, "
                       ":Red_BC, :dsCST, :vlDespAcessorias, :conv_qtd, :vlFrete, :vlSeguro, :nrLote, :dsValidade, "
                       ":id_Entrega") +
        (comServico ? QStringLiteral(", :dsServico") : QString()) +
        QStringLiteral(", :vlCompra, :nrCustoAquisicao, :nrCustoVenda)");

    // The rows in list order, several to a statement.
    const TLista<TItemNF>& itens = *v.listaDeItensNF;
    for (int inicio = 0; inicio < itens.Count();) {
        const int linhas = linhasPorInstrucao(itens.Count() - inicio);
        instrucoes.push_back({std::make_unique<db::Query>(conexao_), QStringLiteral("N_LANCAMENTO"), linhas, QString(), {}});
        db::Query& q = *instrucoes.back().q;
        q.setSQL((inicio == 0 ? prefixo : QString()) + insercao + db::valoresEmLinhas(tupla, linhas));
        for (int k = 1; k <= linhas; ++k) {
            TItemNF* item = itens.Items(inicio + k - 1);
            q.paraLinha(k);
            item->_nrCustoVenda = custoDeVendaDoItem(custoFixo, item->_precoUnitario, item->_nrCustoAquisicao);

            q.param(QStringLiteral("CD_ITELCTO"), item->_numeroItem);
            q.param(QStringLiteral("CD_PRODUTO"),
                    inteiroOuFalha(item->_codigo, QStringLiteral("O código do produto")));
            q.param(QStringLiteral("CD_PESSOA"), cdPessoa_);
            q.param(QStringLiteral("FL_STATUS"), statusLancto);
            // Unit prices go at the column's four places, as the exact decimal.
            const Currency unitario = item->_precoUnitario;
            q.param(QStringLiteral("VL_UNITDESC"), unitario);
            q.param(QStringLiteral("VL_UNIT"), unitario);
            q.param(QStringLiteral("QTD_REAL"), item->_quantidade);
            // The line's CFOP, by which its stock moved: a cancellation moves
            // it back the same way.
            const QString cfop = item->_CFOP.trimmed();
            if (cfop.isEmpty())
                q.paramNulo(QStringLiteral("CFOP"));
            else
                q.param(QStringLiteral("CFOP"), cfop);
            q.param(QStringLiteral("FL_ESTOQUE"), item->_alterarEstoque ? 1 : 0);
            q.param(QStringLiteral("N_ITEM"), item->_numeroItem);
            // The document's percentage as it is typed and logged ("0.0000").
            q.param(QStringLiteral("VALOR_DESCONTO"), decimal::arredondado(v.totaisNF->_pDesconto, 4));
            q.param(QStringLiteral("BASE_C_ICMS"), item->_vBC_ICMS);
            q.param(QStringLiteral("bcFrete"), item->_vBC_ICMS_Frete);
            q.param(QStringLiteral("BASE_C_ICMSSUB"), item->_vBC_ST);
            q.param(QStringLiteral("VALOR_IPI"), item->_vIPI);
            q.param(QStringLiteral("ALIQ_ICMS"), item->_pAliquota_ICMS);
            q.param(QStringLiteral("ALIQ_IPI"), item->_pIPI);
            q.param(QStringLiteral("VL_UNITARIOBRUTO"),
                    item->_precoOriginal > Currency() && !v.mostrarDescontoItemPrevenda ? item->_precoOriginal
                                                                                         : item->_PrecoReal);
            q.param(QStringLiteral("VLICMS_ST"), item->_vICMS_ST);
            q.param(QStringLiteral("NRALIQ_PIS"), item->_pPIS);
            q.param(QStringLiteral("NRALIQ_COFINS"), item->_pCOFINS);
            q.param(QStringLiteral("DSPIS_CST"), item->_CST_PIS);
            q.param(QStringLiteral("DSCOFINS_CST"), item->_CST_COFINS);
            q.param(QStringLiteral("VLPIS"), item->_vPIS);
            q.param(QStringLiteral("VLCOFINS"), item->_vCOFINS);
            q.param(QStringLiteral("BCPIS"), item->_vBC_PIS);
            q.param(QStringLiteral("BCCOFINS"), item->_vBC_COFINS);
            q.param(QStringLiteral("Red_BC"), item->_pRedBC_ICMS);
            q.param(QStringLiteral("dsCST"), item->_CST_ICMS);
            q.param(QStringLiteral("vlDespAcessorias"), item->_vBC_ICMS_Outro);
            q.param(QStringLiteral("conv_qtd"), qupaComPrevenda ? item->_quantidadeQUPA : 1.0);
            q.param(QStringLiteral("vlFrete"), item->_vBC_ICMS_Frete);
            q.param(QStringLiteral("vlSeguro"), item->_vBC_ICMS_Seg);
            if (!item->_listaDeLoteValidade.isEmpty()) {
                const TLoteValidade* lote = item->_listaDeLoteValidade.Items(0);
                q.param(QStringLiteral("nrLote"), lote->_nLote);
                if (lote->_dVal.isValid())
                    q.param(QStringLiteral("dsValidade"), lote->_dVal.date());
                else
                    q.paramNulo(QStringLiteral("dsValidade"));
            } else {
                q.paramNulo(QStringLiteral("nrLote"));
                q.paramNulo(QStringLiteral("dsValidade"));
            }
            const QString entrega = item->_localEntrega.isEmpty()
                                        ? QString()
                                        : pegaCampoDelimitado(item->_localEntrega, QStringLiteral("|"), 1);
            if (entrega.isEmpty())
                q.paramNulo(QStringLiteral("id_Entrega"));
            else
                q.param(QStringLiteral("id_Entrega"), inteiroOuFalha(entrega, QStringLiteral("O local de entrega")));
            if (comServico) q.param(QStringLiteral("dsServico"), item->_descricao);
            q.param(QStringLiteral("vlCompra"), item->_vlCompra);
            q.param(QStringLiteral("nrCustoAquisicao"), item->_nrCustoAquisicao);
            q.param(QStringLiteral("nrCustoVenda"), decimal::totalDaLinha(item->_quantidade, item->_nrCustoVenda));
        }
        inicio += linhas;
    }
    return instrucoes;
}

void TGravacaoVenda::salvarTabIteLote(db::Query& q, const TItemNF& item) {
    for (const TLoteValidade* lote : item._listaDeLoteValidade) {
        q.setSQL(saldo_lote::sqlTirar(QStringLiteral("QTD"), QStringLiteral("LOTE"), QStringLiteral("CD")));
        q.param(QStringLiteral("QTD"), cfopDeEntrada(item._CFOP) ? -lote->_qLote : lote->_qLote);
        q.param(QStringLiteral("LOTE"), lote->_nLote);
        q.param(QStringLiteral("CD"), inteiroOuFalha(item._codigo, QStringLiteral("O código do produto")));
        q.enfileirar();
    }
}

void TGravacaoVenda::salvarTabIteLctoLote(db::Query& q, const TVendaParaGravar& v) {
    if (!v.listaDeItensNF) return;
    // Exactly the batches the stock writes move: those of a goods item that
    // moves stock, each by what salvarTabIteLote subtracts from its free row
    // (negative for an entry CFOP).
    struct Parte {
        int item;
        int parte;
        int produto;
        QString lote;
        double quantidade;
    };
    QList<Parte> partes;
    for (const TItemNF* item : *v.listaDeItensNF) {
        if (!item->_isProduto || getTipoBaixaEstoque(item->_alterarEstoque) != 1) continue;
        int n = 0;
        for (const TLoteValidade* lote : item->_listaDeLoteValidade)
            partes << Parte{item->_numeroItem, ++n, inteiroOuFalha(item->_codigo, QStringLiteral("O código do produto")),
                            lote->_nLote, cfopDeEntrada(item->_CFOP) ? -lote->_qLote : lote->_qLote};
    }
    const QString tupla = QStringLiteral("(:LANCTO, :PESSOA, :STATUS, :ITEM, :PARTE, :PRODUTO, :LOTE, :QTD)");
    for (qsizetype inicio = 0; inicio < partes.size();) {
        const int linhas = linhasPorInstrucao(static_cast<int>(partes.size() - inicio));
        db::Query& i = instrucao(q);
        i.setSQL(QStringLiteral("Insert Into IteLctoLote (dsLancamento, cdPessoa, dsStatus, cdIteLcto, nrParte, "
                                "cdProduto, nrLote, nrQtd) Values ") +
                 db::valoresEmLinhas(tupla, linhas));
        for (int k = 1; k <= linhas; ++k) {
            const Parte& p = partes.at(inicio + k - 1);
            i.paraLinha(k);
            paramNumero(i, k, QStringLiteral("LANCTO"));
            i.param(QStringLiteral("PESSOA"), cdPessoa_);
            i.param(QStringLiteral("STATUS"), statusLancto);
            i.param(QStringLiteral("ITEM"), p.item);
            i.param(QStringLiteral("PARTE"), p.parte);
            i.param(QStringLiteral("PRODUTO"), p.produto);
            i.param(QStringLiteral("LOTE"), p.lote);
            i.param(QStringLiteral("QTD"), p.quantidade);
        }
        i.paraLinha(0);
        enviar(i);
        inicio += linhas;
    }
}

void TGravacaoVenda::salvarEstoqueProduto(db::Query& q, int codigo, int tipoBaixa, const QString& cfop,
                                          double quantidade) {
    if (tipoBaixa != 1) return;
    // Rounded to three decimals in SQL (through NUMERIC, which every engine rounds).
    q.setSQL(cfopDeEntrada(cfop)
                 ? QStringLiteral("Update Produto Set nrQtdReal = ROUND(CAST(nrQtdReal + :QTDREAL AS NUMERIC(18,6)), 3), "
                                  "dsAtivo = 'S' Where cdProduto = :COD_PRODUTO")
                 : QStringLiteral("Update Produto Set nrQtdReal = ROUND(CAST(nrQtdReal - :QTDREAL AS NUMERIC(18,6)), 3), "
                                  "dsAtivo = 'S' Where cdProduto = :COD_PRODUTO"));
    q.param(QStringLiteral("QTDREAL"), quantidade);
    q.param(QStringLiteral("COD_PRODUTO"), codigo);
    q.enfileirar();
}

void TGravacaoVenda::travarEstoqueEmOrdem(db::Query& q, const TVendaParaGravar& v) {
    // The writes below go in the items' order (and one statement runs its
    // parts in an order of the engine's): held first in the one order of
    // every writer of stock, a second till moving the same products waits
    // for this one.
    if (!v.listaDeItensNF) return;
    TEstoqueAMover estoque;
    for (const TItemNF* item : *v.listaDeItensNF) {
        if (!item->_isProduto || getTipoBaixaEstoque(item->_alterarEstoque) != 1) continue;
        const int codigo = inteiroOuFalha(item->_codigo, QStringLiteral("O código do produto"));
        estoque.produtos.insert(codigo);
        for (const TLoteValidade* lote : item->_listaDeLoteValidade) estoque.lotes.insert({codigo, lote->_nLote});
    }
    ::travarEstoqueEmOrdem(q, estoque);
}

std::unique_ptr<db::Query> TGravacaoVenda::prepararEstoqueNumaInstrucao(const TVendaParaGravar& v) {
    if (!v.listaDeItensNF) return nullptr;
    // The updates in the order the item loop writes them (each item's batches,
    // then its stock). One statement cannot change a row twice, so a product
    // that comes back, or a batch repeated in an item, leaves them to the loop.
    struct Passo {
        bool lote;
        int codigo;
        double quantidade;
        QString nrLote;
        bool entrada;
    };
    QList<Passo> passos;
    QSet<int> produtos;
    for (const TItemNF* item : *v.listaDeItensNF) {
        if (!item->_isProduto) continue;
        const int codigo = inteiroOuFalha(item->_codigo, QStringLiteral("O código do produto"));
        const int tipo = getTipoBaixaEstoque(item->_alterarEstoque);
        if (tipo != 1) continue;
        if (produtos.contains(codigo)) return nullptr;
        produtos.insert(codigo);
        QSet<QString> lotes;
        for (const TLoteValidade* lote : item->_listaDeLoteValidade) {
            if (lotes.contains(lote->_nLote)) return nullptr;
            lotes.insert(lote->_nLote);
            passos << Passo{true, codigo, lote->_qLote, lote->_nLote, cfopDeEntrada(item->_CFOP)};
        }
        if (tipo == 1) passos << Passo{false, codigo, item->_quantidade, QString(), cfopDeEntrada(item->_CFOP)};
    }
    if (passos.isEmpty()) return nullptr;

    QStringList textos;
    for (qsizetype k = 0; k < passos.size(); ++k) {
        const Passo& passo = passos[k];
        const QString n = QString::number(k + 1);
        textos << (passo.lote ? saldo_lote::sqlTirar(QStringLiteral("QTD_") + n, QStringLiteral("LOTE_") + n,
                                               QStringLiteral("CD_") + n)
                              : QStringLiteral("Update Produto Set nrQtdReal = ROUND(CAST(nrQtdReal %2 :QTD_%1 AS "
                                               "NUMERIC(18,6)), 3), dsAtivo = 'S' Where cdProduto = :CD_%1")
                                    .arg(n, passo.entrada ? QStringLiteral("+") : QStringLiteral("-")));
    }
    QString sql;
    for (qsizetype k = 0; k + 1 < textos.size(); ++k)
        sql += (k == 0 ? QStringLiteral("With ") : QStringLiteral(", ")) + QStringLiteral("e%1 As (").arg(k + 1) +
               textos[k] + QLatin1Char(')');
    if (!sql.isEmpty()) sql += QLatin1Char(' ');
    sql += textos.last();

    auto q = std::make_unique<db::Query>(conexao_);
    q->setSQL(sql);
    for (qsizetype k = 0; k < passos.size(); ++k) {
        const Passo& passo = passos[k];
        const QString n = QString::number(k + 1);
        if (passo.lote) {
            q->param(QStringLiteral("QTD_") + n, passo.entrada ? -passo.quantidade : passo.quantidade);
            q->param(QStringLiteral("LOTE_") + n, passo.nrLote);
        } else {
            q->param(QStringLiteral("QTD_") + n, passo.quantidade);
        }
        q->param(QStringLiteral("CD_") + n, passo.codigo);
    }
    return q;
}

// --- payment rows ------------------------------------------------------------------

void TGravacaoVenda::bloquearNumeracoesDaVenda(db::Query& q, const TVendaParaGravar& v) {
    if (numeracoesBloqueadas_) return;
    // Every MAX + 1 lock the sale needs, in one fixed order (MovConta, then
    // Cheque) and in one statement, taken with the first insert that needs them.
    QStringList tabelas;
    if (temMovimentoBancario(v.pagamento)) tabelas << QStringLiteral("MovConta");
    if (temCheques(v.pagamento)) tabelas << QStringLiteral("Cheque");
    const QString todas = sqlBloqueioMaxMaisUm(conexao_.dialeto(), static_cast<int>(tabelas.size()));
    if (conexao_.motor() == db::Motor::PostgreSQL && !todas.isEmpty()) {
        db::Query& i = instrucao(q);
        i.setSQL(todas);
        for (qsizetype k = 0; k < tabelas.size(); ++k) {
            i.paraLinha(static_cast<int>(k + 1));
            i.param(QStringLiteral("tabela"), tabelas[k].toLower());
        }
        i.paraLinha(0);
        enviar(i);
    } else {
        bloquearNumeracoesComAProxima(q, tabelas);
    }
    numeracoesBloqueadas_ = true;
}


void TGravacaoVenda::salvarTabParcela(db::Query& q, TVendaParaGravar& v) {
    TPagamentoComposto* p = v.pagamento;
    if (!p) return;
    const QDate hoje = hoje_;
    const Currency aVista = p->valorPagoAvista();
    const Currency crediario = valorPositivoOuZero(p->crediario);
    const bool cartaoComAVenda = p->cartao && positivo(p->cartao->valor) && !positivo(crediario) &&
                                 !p->cartao->cartoes.isEmpty();

    // The documents are numbered over the instalments this sale writes, so
    // "n/N" always ends at N.
    const int total = (positivo(aVista) ? 1 : 0) + (positivo(crediario) ? p->crediario->parcelas.Count() : 0) +
                      (cartaoComAVenda ? p->cartao->cartoes.Items(0)->parcelas.Count() : 0);
    int n = 0;
    int recibo = 0;
    bool reciboNaInstrucao = false;   // PostgreSQL: the receipt went in the cash part's statement

    if (positivo(aVista)) {
        n = 1;
        const QString documento = documentoParcela(numeroDaNota, n, total);
        // The till rows of the receipt, in this order (they take its number once the engine gives it).
        QList<TLinhaCaixa> caixa;
        auto linha = [&](const QString& extenso, Currency valor, const QString& participante = QString(),
                         const QString& tPag = QString()) {
            caixa << TLinhaCaixa{0, QStringLiteral("C"), participante, tPag, caixaVendaDeProdutos(),
                                 extenso, valor};
        };
        if (p->dinheiro && positivo(p->dinheiro->valor)) linha(QStringLiteral("Dinheiro"), p->dinheiro->valor);
        if (p->credito && positivo(p->credito->valor)) linha(QStringLiteral("Credito"), p->credito->valor);
        if (p->transferencia && positivo(p->transferencia->valor))
            for (const TTransferencia* tr : p->transferencia->listaTransferencias)
                linha(QStringLiteral("Depóst Bancário"), tr->valor, tr->participante, tr->tPag);
        if (p->cheque && positivo(p->cheque->valor)) {
            if (p->cheque->cheques.isEmpty())
                linha(QStringLiteral("Ch a Vista"), p->cheque->valor);
            else
                for (const TCheque* ch : p->cheque->cheques)
                    linha(ch->isAVista(hoje) ? QStringLiteral("Ch a Vista") : QStringLiteral("Ch a Prazo"), ch->valor);
        }

        if (conexao_.motor() == db::Motor::PostgreSQL && !caixa.isEmpty()) {
            // 0 when its number comes with the COMMIT's answers.
            recibo = salvarAVistaNumaInstrucao(q, v, n, total, aVista, caixa);
            reciboNaInstrucao = true;
        } else {
            q.setSQL(sqlParcelaAVista());
            vincularParcelaAVista(q, n, total, aVista);
            q.execSQL();
            recibo = salvarTabRecibo(q, v, documento, aVista);
            for (TLinhaCaixa& l : caixa) l.nrRecibo = recibo;
            salvarTabCaixa(q, v, caixa);
        }
        if (recibo >= 1 && p->dinheiro && positivo(p->dinheiro->valor))
            p->dinheiro->numeroRecibo = QString::number(recibo);
    }

    if (positivo(crediario)) {
        salvarTabCaixa(q, v, {TLinhaCaixa{0, QStringLiteral("C"), QString(), QString(),
                                          caixaVendaDeProdutos(), QStringLiteral("Vend Prazo"), crediario}});
        for (const TParcela* parcela : p->crediario->parcelas)
            salvarParcelaAPrazo(q, ++n, total, *parcela, Currency(), parcela->observacao);
    }

    if (cartaoComAVenda) {
        const TCartao* cartao = p->cartao->cartoes.Items(0);
        salvarTabCaixa(q, v, {TLinhaCaixa{0, QStringLiteral("C"), QString(), QString(),
                                          caixaVendaDeProdutos(), QStringLiteral("Cartão"), cartao->valor}});
        for (const TParcela* parcela : cartao->parcelas)
            salvarParcelaAPrazo(q, ++n, total, *parcela, parcela->desconto, QVariant());
    }

    // Bank movements of the transfers that name an account.
    if (temMovimentoBancario(p)) {
        bloquearNumeracoesDaVenda(q, v);
        // A receipt whose number is not back yet is named by the server: the
        // value its insert took from the receipts' sequence in this session.
        const bool reciboNoServidor = recibo < 1 && reciboNaInstrucao;
        const QString colunas = QStringLiteral("nrConta, dtdata, dstipo, vlValor, dsCheque, dsHistorico, nrRecibo");
        const QString valores = QStringLiteral(":NRCONTA, :DTDATA, :DSTIPO, :VALOR, :CHEQUE, :HIST, ") +
                                (reciboNoServidor ? sqlReciboDaSessao() : QStringLiteral(":RECIBO"));
        for (const TTransferencia* tr : p->transferencia->listaTransferencias) {
            if (tr->_conta.isEmpty()) continue;
            const auto vincular = [&](db::Query& q) {
                q.param(QStringLiteral("NRCONTA"), tr->_conta);
                q.param(QStringLiteral("DTDATA"), hoje);
                q.param(QStringLiteral("DSTIPO"), QStringLiteral("C"));
                q.param(QStringLiteral("VALOR"), tr->valor);
                paramNumero(q, 0, QStringLiteral("CHEQUE"));
                q.param(QStringLiteral("HIST"), QStringLiteral("Transferencia/PIX no ato da venda"));
                if (reciboNoServidor)
                    return;
                if (recibo >= 1)
                    q.param(QStringLiteral("RECIBO"), recibo);
                else
                    q.paramNulo(QStringLiteral("RECIBO"));
            };
            inserirComNumeroDaTabela(q, QStringLiteral("MovConta"), QStringLiteral("cdlancto"), colunas, valores,
                                     vincular);
        }
    }
}

QString TGravacaoVenda::sqlParcelaAVista() {
    return QStringLiteral(
        "Insert Into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
        "vlAmortizado, dtPagamento, vlAcrescimo, vlDesconto, dsObservacao) Values (:N_LANCAMENTO, :CD_PESSOA, "
        ":FL_STATUS, :N_PARCELA, :N_DOCUMENTO, :VALOR, :DT_VENCIMENTO, :VL_AMORTIZADO, :DT_PAGAMENTO, "
        ":VL_ACRESCIMO, :VL_DESCONTO, :DSOBSERVACAO)");
}

void TGravacaoVenda::vincularParcelaAVista(db::Query& q, int n, int total, Currency aVista) {
    paramNumero(q, 0, QStringLiteral("N_LANCAMENTO"));
    q.param(QStringLiteral("CD_PESSOA"), cdPessoa_);
    q.param(QStringLiteral("FL_STATUS"), statusLancto);
    q.param(QStringLiteral("N_PARCELA"), 1);
    paramNumero(q, 0, QStringLiteral("N_DOCUMENTO"), n, total);
    q.param(QStringLiteral("VALOR"), aVista);
    q.param(QStringLiteral("DT_VENCIMENTO"), hoje_);
    q.param(QStringLiteral("VL_AMORTIZADO"), aVista);
    q.param(QStringLiteral("DT_PAGAMENTO"), hoje_);
    q.param(QStringLiteral("VL_ACRESCIMO"), Currency());
    q.param(QStringLiteral("VL_DESCONTO"), Currency());
    q.paramNulo(QStringLiteral("DSOBSERVACAO"));
}

int TGravacaoVenda::salvarAVistaNumaInstrucao(db::Query& q, const TVendaParaGravar& v, int n, int total,
                                             Currency aVista, QList<TLinhaCaixa>& caixa) {
    // PostgreSQL: the instalment, the receipt, its line and its first till
    // rows in one statement, written in this order; the line and the till
    // rows take the id the receipt's insert returns.
    const int primeiras = linhasPorInstrucao(static_cast<int>(caixa.size()));
    db::Query& i = instrucao(q);
    i.setSQL(QStringLiteral("With p As (") + sqlParcelaAVista() +
             QStringLiteral("), r As (Insert Into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) Values "
                            "(:COD_PESSOA, :DT_EMISSAO, :CD_VENDEDOR, :VALOR_RECIBO) Returning idRecibo), "
                            "i As (Insert Into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) "
                            "Select idRecibo, :N_LANCAMENTO, :N_DOCUMENTO, :VALOR_RECIBO From r) ") +
             sqlCaixa(true, primeiras, QStringLiteral("(Select idRecibo From r)")) +
             QStringLiteral(" Returning nrRecibo"));
    vincularParcelaAVista(i, n, total, aVista);
    i.param(QStringLiteral("COD_PESSOA"), cdPessoa_);
    i.param(QStringLiteral("DT_EMISSAO"), hoje_);
    i.param(QStringLiteral("CD_VENDEDOR"), codigoOuNulo(v.dest->_codigoVendedor));
    i.param(QStringLiteral("VALOR_RECIBO"), aVista);
    vincularCaixa(i, v, caixa, 0, primeiras);
    // Nothing here waits for the number: it comes with the next answers.
    enviar(i, &reciboAdiado_);
    // The rest of the till rows, if the first statement did not take them
    // all, name the receipt the same way as the bank movements.
    for (qsizetype inicio = primeiras; inicio < caixa.size();) {
        const int linhas = linhasPorInstrucao(static_cast<int>(caixa.size() - inicio));
        db::Query& resto = instrucao(q);
        resto.setSQL(sqlCaixa(true, linhas, sqlReciboDaSessao()));
        vincularCaixa(resto, v, caixa, inicio, linhas);
        enviar(resto);
        inicio += linhas;
    }
    return reciboAdiado_ && reciboAdiado_->chegou && !reciboAdiado_->nulo ? static_cast<int>(reciboAdiado_->valor)
                                                                           : 0;
}

// One open instalment of the launch, numbered n of total.
void TGravacaoVenda::salvarParcelaAPrazo(db::Query& q, int n, int total, const TParcela& parcela, Currency desconto,
                                         const QVariant& observacao) {
    db::Query& i = instrucao(q);
    i.setSQL(QStringLiteral(
        "Insert Into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, "
        "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto, DSOBSERVACAO) Values (:N_LANCAMENTO, "
        ":CD_PESSOA, :FL_STATUS, :N_PARCELA, :N_DOCUMENTO, :VALOR, :DT_VENCIMENTO, :VL_AMORTIZADO, "
        ":VL_ACRESCIMO, :VL_DESCONTO, :DSOBSERVACAO)"));
    paramNumero(i, 0, QStringLiteral("N_LANCAMENTO"));
    i.param(QStringLiteral("CD_PESSOA"), cdPessoa_);
    i.param(QStringLiteral("FL_STATUS"), statusLancto);
    i.param(QStringLiteral("N_PARCELA"), n);
    paramNumero(i, 0, QStringLiteral("N_DOCUMENTO"), n, total);
    i.param(QStringLiteral("VALOR"), parcela.valor);
    i.param(QStringLiteral("DT_VENCIMENTO"), parcela.dataVencimento);
    i.param(QStringLiteral("VL_AMORTIZADO"), Currency());
    i.param(QStringLiteral("VL_ACRESCIMO"), Currency());
    i.param(QStringLiteral("VL_DESCONTO"), desconto);
    i.param(QStringLiteral("DSOBSERVACAO"), observacao);
    enviar(i);
}

int TGravacaoVenda::salvarTabRecibo(db::Query& q, const TVendaParaGravar& v, const QString& documento,
                                    Currency valor) {
    if (!positivo(valor)) return 0;
    // The receipt's number is the identity the engine gives this very insert.
    const QString colunas = QStringLiteral("Insert Into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) ");
    const QString valores = QStringLiteral("Values (:COD_PESSOA, :DT_EMISSAO, :CD_VENDEDOR, :VALOR)");
    const QString linha = QStringLiteral("Insert Into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) ");
    const bool numaInstrucao = conexao_.motor() == db::Motor::PostgreSQL;
    if (numaInstrucao) {
        // The receipt and then its line in one statement: the line takes the
        // id the receipt's insert returns.
        q.setSQL(QStringLiteral("With r As (") + colunas + valores + QStringLiteral(" Returning idRecibo) ") + linha +
                 QStringLiteral("Select idRecibo, :N_LANCAMENTO, :N_DOCUMENTO, :VALOR From r Returning nrRecibo"));
        q.param(QStringLiteral("N_LANCAMENTO"), numeroDaNota);
        q.param(QStringLiteral("N_DOCUMENTO"), documento);
    } else {
        q.setSQL(conexao_.motor() == db::Motor::SQLServer
                     ? colunas + QStringLiteral("OUTPUT INSERTED.idRecibo ") + valores
                     : colunas + valores + QStringLiteral(" RETURNING idRecibo"));
    }
    q.param(QStringLiteral("COD_PESSOA"), cdPessoa_);
    q.param(QStringLiteral("DT_EMISSAO"), hoje_);
    q.param(QStringLiteral("CD_VENDEDOR"), codigoOuNulo(v.dest->_codigoVendedor));
    q.param(QStringLiteral("VALOR"), valor);
    q.open();
    const int recibo = q.eof() ? 0 : q.campo(0).asInteger();
    q.close();
    if (recibo < 1) throw Excecao(QStringLiteral("O número do recibo não foi devolvido pelo banco de dados."));
    if (numaInstrucao) return recibo;

    q.setSQL(linha + QStringLiteral("VALUES (:N_RECIBO, :N_LANCAMENTO, :N_DOCUMENTO, :VALOR)"));
    q.param(QStringLiteral("N_RECIBO"), recibo);
    q.param(QStringLiteral("N_LANCAMENTO"), numeroDaNota);
    q.param(QStringLiteral("N_DOCUMENTO"), documento);
    q.param(QStringLiteral("VALOR"), valor);
    q.execSQL();
    return recibo;
}

QString TGravacaoVenda::sqlCaixa(bool comRecibo, int linhas, const QString& recibo) {
    return QStringLiteral("Insert Into Caixa (dsLancamento, cdPessoa, dtEfetiva, dsStatus, cdPessoa_1, dtData, ") +
           (comRecibo ? QStringLiteral("nrRecibo, ") : QString()) +
           QStringLiteral("vlValor, dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag, dstPag, "
                          "cdParticipante) Values ") +
           db::valoresEmLinhas(QStringLiteral("(:N_LANCAMENTO, :CD_PESSOA, {GETDATE}, :FL_STATUS, :OPERADOR, "
                                              ":DT_DATA, ") +
                                   (comRecibo ? recibo + QStringLiteral(", ") : QString()) +
                                   QStringLiteral(":VALOR, :DEB_CRED, :EXTENSO, :CAIXA, :TURNO, :CD_CAIXA, 'F', "
                                                  ":TPAG, :PARTICIPANTE)"),
                               linhas);
}

void TGravacaoVenda::vincularCaixa(db::Query& q, const TVendaParaGravar& v, const QList<TLinhaCaixa>& linhas,
                                   qsizetype inicio, int n) {
    if (statusLancto.isEmpty()) statusLancto = getStatusLancamento();
    const int operador = inteiroOuFalha(v.codigoOperador, QStringLiteral("O código do operador"));
    const int turno = inteiroOuFalha(v.vTurno, QStringLiteral("O turno"));
    const int caixa = inteiroOuFalha(v.numeroDoCaixaECF, QStringLiteral("O número do caixa"));
    for (int k = 1; k <= n; ++k) {
        const TLinhaCaixa& l = linhas[inicio + k - 1];
        q.paraLinha(k);
        paramNumero(q, k, QStringLiteral("N_LANCAMENTO"));
        q.param(QStringLiteral("CD_PESSOA"), cdPessoa_);
        q.param(QStringLiteral("FL_STATUS"), statusLancto);
        q.param(QStringLiteral("OPERADOR"), operador);
        q.param(QStringLiteral("DT_DATA"), diaDoCaixa_);
        if (l.nrRecibo >= 1) q.param(QStringLiteral("N_RECIBO"), l.nrRecibo);
        q.param(QStringLiteral("VALOR"), l.valor);
        q.param(QStringLiteral("DEB_CRED"), l.debitoCredito);
        q.param(QStringLiteral("EXTENSO"), l.dsExtenso);
        q.param(QStringLiteral("CAIXA"), l.dsCaixa);
        q.param(QStringLiteral("TURNO"), turno);
        q.param(QStringLiteral("CD_CAIXA"), caixa);
        if (l.tPag.isEmpty())
            q.paramNulo(QStringLiteral("TPAG"));
        else
            q.param(QStringLiteral("TPAG"), l.tPag);
        if (l.participante.isEmpty())
            q.paramNulo(QStringLiteral("PARTICIPANTE"));
        else
            q.param(QStringLiteral("PARTICIPANTE"), l.participante);
    }
    q.paraLinha(0);
}

void TGravacaoVenda::salvarTabCaixa(db::Query& q, const TVendaParaGravar& v, const QList<TLinhaCaixa>& linhas) {
    // Rows without a receipt leave nrRecibo out: each statement takes rows of one kind.
    for (qsizetype inicio = 0; inicio < linhas.size();) {
        const bool comRecibo = linhas[inicio].nrRecibo >= 1;
        qsizetype fim = inicio;
        while (fim < linhas.size() && (linhas[fim].nrRecibo >= 1) == comRecibo) ++fim;
        const int n = linhasPorInstrucao(static_cast<int>(fim - inicio));
        db::Query& i = instrucao(q);
        i.setSQL(sqlCaixa(comRecibo, n, QStringLiteral(":N_RECIBO")));
        vincularCaixa(i, v, linhas, inicio, n);
        enviar(i);
        inicio += n;
    }
}

// --- cheques, pre-sales, comandas, components ---------------------------------------

namespace {

void paramDataOuNulo(db::Query& q, const QString& nome, const QDate& data) {
    if (data.isValid())
        q.param(nome, data);
    else
        q.paramNulo(nome);
}


} // namespace

void TGravacaoVenda::salvarTabCheque(db::Query& q, const TVendaParaGravar& v) {
    const TPagamentoComposto* p = v.pagamento;
    if (!temCheques(p)) return;
    const QDate hoje = hoje_;
    const QString usuario = QString(v.codigoOperador + QLatin1Char(' ') + v.textoBarraDeStatus).left(10);
    bloquearNumeracoesDaVenda(q, v);
    const QString colunas =
        QStringLiteral("DtCompensacao, vlCheque, dtcadastro, dsstatus, dsDeb_Cred, dsCheque, nrConta, dsMemo, "
                       "dtBompara, cdBanco, cdPessoa, dscomp, dsAgencia, CpfCnpj, dtAlteracao, dsUsuario, "
                       "dsVendedor, dsCorrentista, dsNota, dsTel, dsSitCheque");
    const QString valores =
        QStringLiteral(":DTCOMPENSACAO, :VALOR, :DTCADASTRO, 'A', 'C', :CHEQUE, :CONTA, :MEMO, :BOMPARA, :BANCO, "
                       ":CDPESSOA, :COMP, :AGENCIA, :CPFCNPJ, :DTALTERACAO, :USUARIO, :VENDEDOR, :CORRENTISTA, "
                       ":NOTA, :TEL, NULL");
    for (const TCheque* ch : p->cheque->cheques) {
        const auto vincular = [&](db::Query& q) {
            paramDataOuNulo(q, QStringLiteral("DTCOMPENSACAO"), ch->data);
            q.param(QStringLiteral("VALOR"), ch->valor);
            q.param(QStringLiteral("DTCADASTRO"), hoje);
            q.param(QStringLiteral("CHEQUE"), ch->numeroCheque);
            q.param(QStringLiteral("CONTA"), ch->numeroConta);
            q.param(QStringLiteral("MEMO"), ch->observacao);
            paramDataOuNulo(q, QStringLiteral("BOMPARA"), ch->data);
            q.param(QStringLiteral("BANCO"), ch->numeroBanco);
            q.param(QStringLiteral("CDPESSOA"), cdPessoa_);
            q.param(QStringLiteral("COMP"), ch->compensacao);
            q.param(QStringLiteral("AGENCIA"), ch->agencia);
            q.param(QStringLiteral("CPFCNPJ"), ch->CnpjTitular);
            q.param(QStringLiteral("DTALTERACAO"), hoje);
            q.param(QStringLiteral("USUARIO"), usuario);
            q.param(QStringLiteral("VENDEDOR"), v.dest->_codigoVendedor);
            q.param(QStringLiteral("CORRENTISTA"), ch->nomeTitular);
            paramNumero(q, 0, QStringLiteral("NOTA"));
            q.param(QStringLiteral("TEL"), ch->foneTitular);
        };
        inserirComNumeroDaTabela(q, QStringLiteral("Cheque"), QStringLiteral("nrCodigo"), colunas, valores, vincular);
    }
}

void TGravacaoVenda::atualizarPrevendasEMesas(bool faturado, db::Query& q, const TVendaParaGravar& v) {
    if (!v.listaDePrevendas || v.listaDePrevendas->isEmpty()) return;
    if (v.prevendasSemBaixa) {
        // Nothing is written, but a pre-sale invoiced or merged meanwhile
        // still refuses the sale.
        for (const TPrevenda* prevenda : *v.listaDePrevendas)
            conferirPrevendaNaGravacao(q, prevenda->_numero, numeroOuZero(prevenda->_numero), prevenda->_linhasLidas);
        conferirLancamentoDaPrevenda(q, v.listaDePrevendas->Items(0)->_numero, numeroDaNota, cdPessoa_, statusLancto);
        return;
    }
    const QDate data = hoje_;
    // The claim of the store: another till that invoiced or merged the
    // pre-sale first leaves it untouched here, and the sale is refused.
    for (const TPrevenda* prevenda : *v.listaDePrevendas)
        baixarPrevendaNaGravacao(q, prevenda->_numero, numeroOuZero(prevenda->_numero), prevenda->_codigoCliente,
                                 faturado ? QStringLiteral("S") : QStringLiteral("N"), data, numeroDaNota,
                                 prevenda->_linhasLidas);
    // Claimed, so not invoiced: a launch of the buyer under its number is
    // another sale's.
    conferirNumeroLivreParaAPrevenda(q, v.listaDePrevendas->Items(0)->_numero, numeroDaNota, cdPessoa_, statusLancto);
    // The tables after all the pre-sales, as a merge and its undo take them:
    // two tills never hold one each of a pre-sale and a table the other waits
    // for. Every table the sale frees here or when it finishes its comandas,
    // all at once in the tables' order: a merged pre-sale's first table is
    // not the lowest of its tables.
    QList<int> mesas;
    for (const TPrevenda* prevenda : *v.listaDePrevendas) {
        const QString mesa = prevenda->_cdMesa.trimmed();
        if (mesa.isEmpty() || mesa == u"0") continue;
        mesas << inteiroOuFalha(mesa, QStringLiteral("A mesa"));
    }
    if (v.UsaDulmDelivery && v.listaDeMesas) mesas << *v.listaDeMesas;
    travarMesasEmOrdem(q, mesas);
    for (const TPrevenda* prevenda : *v.listaDePrevendas) {
        const QString mesa = prevenda->_cdMesa.trimmed();
        if (mesa.isEmpty() || mesa == u"0") continue;
        liberarMesaSemComandaAberta(q, inteiroOuFalha(mesa, QStringLiteral("A mesa")));
    }
}

void TGravacaoVenda::finalizarComandasDasPrevendas(db::Query& q, const TVendaParaGravar& v) {
    if (!v.UsaDulmDelivery || !v.listaDePrevendas || v.listaDePrevendas->isEmpty()) return;
    TFinalizacaoComandaBanco somenteBanco(v.listaDeMesas, &comandasParaLiberar);
    IFinalizacaoComanda* finalizacao = v.finalizacaoComanda ? v.finalizacaoComanda : &somenteBanco;
    for (const TPrevenda* prevenda : *v.listaDePrevendas)
        finalizacao->finalizaComanda_e_AbreMesa(numeroOuZero(prevenda->_numero), q, true);
}

void TGravacaoVenda::salvarTabIteComposicao(const TVendaParaGravar& v) {
    if (!v.listaDeProdutosCompostos || v.listaDeProdutosCompostos->isEmpty()) return;
    // A query of its own on the same connection: still inside the transaction.
    db::Query q(conexao_);
    const QString lancamento = numeroDoLancamento();
    const double pDesconto = v.totaisNF->_pDesconto;
    for (const TProdutoComposto* componente : *v.listaDeProdutosCompostos) {
        q.setSQL(QStringLiteral("Insert into iteComposicao (dsLancamento, dsStatus, cdPessoa, cdProduto, nrQtd, "
                                "vlTotal) Values (:LANCTO, :STATUS, :CDPESSOA, :CDPRODUTO, :QUANTD, :VALOR)"));
        q.param(QStringLiteral("LANCTO"), lancamento);
        q.param(QStringLiteral("STATUS"), statusLancto);
        q.param(QStringLiteral("CDPESSOA"), cdPessoa_);
        q.param(QStringLiteral("CDPRODUTO"), inteiroOuFalha(componente->_codigo, QStringLiteral("O código do produto")));
        q.param(QStringLiteral("QUANTD"), componente->_quantidade);
        // The component's share after the document discount, in cents (bound
        // as an amount, never as text).
        q.param(QStringLiteral("VALOR"), decimal::percentual(componente->_precoTotal, 100.0 - pDesconto, 2));
        q.enfileirar();
    }
}

// --- settlement with customer credit, card receivables --------------------------------

bool TGravacaoVenda::liquidacaoDevida(const TVendaParaGravar& v) {
    const QString modo = v.vBaixaAutomatica_Credito.trimmed();
    if (modo != u"S" && modo != u"D") return false;
    const TPagamentoComposto* p = v.pagamento;
    if (!p || !p->credito || !positivo(p->credito->valor)) return false;
    if (!v.liquidacaoCredito)
        throw Excecao(QStringLiteral("A baixa automática do crédito do cliente não está disponível nesta versão."));
    return true;
}

void TGravacaoVenda::baixarComCreditoDoCliente(db::Query& q, const TVendaParaGravar& v) {
    if (!liquidacaoDevida(v)) return;
    v.liquidacaoCredito->baixarComCreditoDoCliente(q, v.pagamento->credito->valor);
    // What it took, zero included, on the sale: its cancellation then gives
    // back only what the receipts below settled (with the prize paying the
    // whole credit part there are none, and nothing goes back).
    if (const std::optional<Currency> baixado = v.liquidacaoCredito->valorBaixado()) {
        q.setSQL(QStringLiteral("Update Lancto set vlCreditoBaixado = :BAIXADO Where dsLancamento = ") +
                 (contadorAdiado_ ? numeroDoContadorNoServidor() : QStringLiteral(":LANCTO")) +
                 QStringLiteral(" and cdPessoa = :PESSOA and dsStatus = :STATUS"));
        if (!contadorAdiado_) q.param(QStringLiteral("LANCTO"), numeroDaNota);
        q.param(QStringLiteral("BAIXADO"), *baixado);
        q.param(QStringLiteral("PESSOA"), cdPessoa_);
        q.param(QStringLiteral("STATUS"), statusLancto);
        q.enfileirar();
    }
    // The settlement's receipts were written before the number was taken:
    // they are named after the sale now, so that its cancellation takes them
    // and gives the credit back to the documents their lines settled. While
    // the counter's answer is on its way the number is the server's.
    const std::vector<int> recibos = v.liquidacaoCredito->recibosGravados();
    if (recibos.empty()) return;
    QStringList marcas;
    for (std::size_t i = 0; i < recibos.size(); ++i) marcas << QStringLiteral(":RECIBO%1").arg(i);
    q.setSQL(QStringLiteral("Update Recibo set dsLancamentoVenda = ") +
             (contadorAdiado_ ? numeroDoContadorNoServidor() : QStringLiteral(":LANCTO")) +
             QStringLiteral(", dsStatusVenda = :STATUS, cdPessoaVenda = :PESSOA Where idRecibo in (") +
             marcas.join(QStringLiteral(", ")) + QLatin1Char(')'));
    if (!contadorAdiado_) q.param(QStringLiteral("LANCTO"), numeroDaNota);
    q.param(QStringLiteral("STATUS"), statusLancto);
    q.param(QStringLiteral("PESSOA"), cdPessoa_);
    for (std::size_t i = 0; i < recibos.size(); ++i) q.param(QStringLiteral("RECIBO%1").arg(i), recibos[i]);
    q.enfileirar();
}

void TGravacaoVenda::salvarRecebiveisCartao(db::Query& q, const TVendaParaGravar& v) {
    const TPagamentoComposto* p = v.pagamento;
    if (!p || !p->cartao || !positivo(p->cartao->valor)) return;
    const TLista<TCartao>& cartoes = p->cartao->cartoes;
    const Currency crediario = valorPositivoOuZero(p->crediario);
    const Currency transferencia = p->transferencia ? p->transferencia->valor : Currency();
    if (!(cartoes.Count() >= 2 || (cartoes.Count() == 1 && positivo(crediario + transferencia)))) return;

    // With store credit no card went with the sale; otherwise the first did.
    const int f = positivo(crediario) ? 0 : 1;
    const QString lancamento = numeroDoLancamento();

    // Every receivable launch is planned before any is written. The launch
    // numbers run out after the seventh card. A number some receivable of the
    // same company holds already (another card of this sale, or a receivable
    // stored before) gives way to the next of its series ("0", "00", ...
    // followed by the sale's number); when none is left the sale is refused
    // rather than stored without some of its receivables.
    struct Recebivel {
        int indice;
        int pessoa;
        QString lancamento;
    };
    QList<Recebivel> plano;
    if (cartoes.Count() > 7) throw Excecao(mensagemCartoesDemais());
    int j = f + 1;
    QString prefixo;
    for (int i = f; i < cartoes.Count(); ++i) {
        const TCartao* cartao = cartoes.Items(i);
        Recebivel r{i, cartao->codigo, lancamento};
        if (i == f) {
            r.pessoa = cdPessoa_;
        } else if (i > f + 1) {
            switch (j) {
            case 2: prefixo = QStringLiteral("0"); break;
            case 3: prefixo = QStringLiteral("00"); break;
            case 4: prefixo = QStringLiteral("000"); break;
            case 5: prefixo = QStringLiteral("0000"); break;
            default: break;
            }
            ++j;
            r.lancamento = QString(prefixo + lancamento).left(10);
        }
        const QStringList serie = numerosDeRecebivelCartao(lancamento, 4, 10, true);
        const QStringList candidatos = serie.mid(std::max<qsizetype>(0, serie.indexOf(r.lancamento)));
        QSet<QString> daMesmaPessoa;
        for (const Recebivel& outro : plano)
            if (outro.pessoa == r.pessoa) daMesmaPessoa.insert(outro.lancamento);
        r.lancamento = primeiroNumeroLivreDeRecebivel(q, r.pessoa, candidatos, daMesmaPessoa);
        if (r.lancamento.isEmpty()) throw Excecao(mensagemCartoesDemais());
        plano << r;
    }

    const QDate hoje = hoje_;
    const int operador = inteiroOuFalha(v.codigoOperador, QStringLiteral("O código do operador"));
    const int turno = inteiroOuFalha(v.vTurno, QStringLiteral("O turno"));
    const int caixa = inteiroOuFalha(v.numeroDoCaixaECF, QStringLiteral("O número do caixa"));
    for (const Recebivel& r : plano) {
        const TCartao* cartao = cartoes.Items(r.indice);
        const int nParcelas = cartao->parcelas.Count();

        q.setSQL(QStringLiteral(
            "Insert Into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtMaterial, dtEmissao, Dt_Efefiva_E_S, "
            "nrParcelas, vlValor, dsUf, vlDesconto, vlAcrescimo, nrBaseCalculoIcms, nrValorIcms, nrBaseIcmsSub, "
            "nrIcmsSub, vlFrete, nrFrete, vlvalorProd, dsCFOP, Codigo_Municipio, dsSerie, dsModelo, vlIpi_Nota, "
            "vlDesPAcessorias, vlSeguro, dsCancelado, cdComissao, vlComissao, AIDF, dsEmitente, CDCOBRANCA, "
            "CDCONVENIO, cdTipoCartao, cdMedico, cdConvenio_H, cdPaciente, IND_PGTO, vlPIS, vlCOFINS, NRCHVACESSO) "
            "Values (:LANCAMENTO, :PESSOA, 'B', :TIPO, NULL, :DT_EMISSAO, :DT_SAIDA, :QTD_PARCELAS, 0, :ESTADO, 0, 0, "
            "0, 0, 0, 0, 0, 9, 0, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, :COD_COMISSAO, 0, NULL, NULL, NULL, "
            ":CDCONVENIO, :cdTipoCartao, NULL, NULL, NULL, '2', 0, 0, NULL)"));
        q.param(QStringLiteral("LANCAMENTO"), r.lancamento);
        q.param(QStringLiteral("PESSOA"), r.pessoa);
        q.param(QStringLiteral("TIPO"), getTipoLancamento());
        q.param(QStringLiteral("DT_EMISSAO"), hoje);
        q.param(QStringLiteral("DT_SAIDA"), hoje);
        q.param(QStringLiteral("QTD_PARCELAS"), nParcelas);
        q.param(QStringLiteral("ESTADO"), v.dest->_UF);
        q.param(QStringLiteral("COD_COMISSAO"), codigoOuNulo(v.dest->_codigoVendedor));
        q.param(QStringLiteral("CDCONVENIO"), cartao->codigo);
        q.param(QStringLiteral("cdTipoCartao"), cartao->getCodigoTipoCartao());
        q.execSQL();

        // The row carries the moment of the sale's own till rows, not its
        // own: where each statement takes its own moment (SQLite, SQL
        // Server), a till held up between them would leave it nearer in time
        // to the next sale of the number than to its own sale, and the
        // receivable would be told to be that sale's (core/RecebivelCartao).
        // The moment now only when the sale has no till row of its own.
        q.setSQL(QStringLiteral(
            "Insert Into Caixa (dsLancamento, cdPessoa, dtEfetiva, dsStatus, cdPessoa_1, dtData, vlValor, dsDeb_Cred, "
            "dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag) Values (:LANCAMENTO, :PESSOA, "
            "COALESCE((Select MAX(dtEfetiva) From Caixa Where dsLancamento = :DA_VENDA and cdPessoa = :CLIENTE "
            "and dsStatus = :STATUS_VENDA and dsCaixa = :CAIXA), {GETDATE}), 'B', :OPERADOR, "
            ":DT_DATA, :VALOR, 'C', :EXTENSO, :CAIXA, :TURNO, :CD_CAIXA, 'F')"));
        q.param(QStringLiteral("LANCAMENTO"), r.lancamento);
        q.param(QStringLiteral("PESSOA"), r.pessoa);
        q.param(QStringLiteral("DA_VENDA"), lancamento);
        q.param(QStringLiteral("CLIENTE"), cdPessoa_);
        q.param(QStringLiteral("STATUS_VENDA"), statusLancto);
        q.param(QStringLiteral("OPERADOR"), operador);
        q.param(QStringLiteral("DT_DATA"), diaDoCaixa_);
        q.param(QStringLiteral("VALOR"), cartao->valor);
        q.param(QStringLiteral("EXTENSO"), QStringLiteral("Cartão"));
        q.param(QStringLiteral("CAIXA"), caixaVendaDeProdutos());
        q.param(QStringLiteral("TURNO"), turno);
        q.param(QStringLiteral("CD_CAIXA"), caixa);
        q.execSQL();

        for (int k = 1; k <= nParcelas; ++k) {
            const TParcela* parcela = cartao->parcelas.Items(k - 1);
            QString documento = documentoParcela(r.lancamento, k, nParcelas);
            // The first two cards' documents lose a character (the first
            // card its last, the second its first).
            if (r.indice <= 1 && documento.size() > 6) documento = documento.mid(r.indice, documento.size() - 1);
            q.setSQL(QStringLiteral(
                "Insert Into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, "
                "dtVencimento, vlDesconto, vlAcrescimo, vlAmortizado) Values (:LANCAMENTO, :PESSOA, 'B', :N_PARCELA, "
                ":N_DOCUMENTO, :VALOR, :DT_VENCIMENTO, :VL_DESCONTO, 0, 0)"));
            q.param(QStringLiteral("LANCAMENTO"), r.lancamento);
            q.param(QStringLiteral("PESSOA"), r.pessoa);
            q.param(QStringLiteral("N_PARCELA"), k);
            q.param(QStringLiteral("N_DOCUMENTO"), documento);
            q.param(QStringLiteral("VALOR"), parcela->valor);
            paramDataOuNulo(q, QStringLiteral("DT_VENCIMENTO"), parcela->dataVencimento);
            q.param(QStringLiteral("VL_DESCONTO"), parcela->desconto);
            q.execSQL();
        }
    }
}

// --- event log ---------------------------------------------------------------------

namespace {

// The document of the sale's event-log row.
QString documentoDoLog(bool comPrevendas) {
    const QDateTime dataExe = pegaDataArquivo(QCoreApplication::applicationFilePath());
    return QStringLiteral("Pedido KE ") + (comPrevendas ? QStringLiteral("c/ Pré-Venda(s) (") : QStringLiteral("(")) +
           dataExe.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char(')');
}

} // namespace

std::vector<TGravacaoVenda::TInstrucaoPronta> TGravacaoVenda::prepararRegistros(const TVendaParaGravar& v,
                                                                                const QString& hora) {
    std::vector<TInstrucaoPronta> r;
    if (!registro_) return r;
    const auto linha = [&](const TLinhaDoLog& l) {
        r.push_back({std::make_unique<db::Query>(conexao_), QString(), 0, QStringLiteral("dsLancamento"), {}});
        vincularLinhaDoLog(*r.back().q, l);
    };
    TLinhaDoLog l;
    l.dtEvento = hoje_.startOfDay();
    l.hrEvento = hora;
    l.dsDocumento = QStringLiteral("Pedido KE ");
    l.dataXmlRestaurado = registro_->dataXmlRestaruado;
    if (cancelado_ == u"N") {
        l.dsEvento = documentoDoLog(v.listaDePrevendas && !v.listaDePrevendas->isEmpty());
        l.vlValor = v.totaisNF->_vTotalNF;
        l.cdUsuario = inteiroOuFalha(v.codigoOperador, QStringLiteral("O código do operador"));
        l.cdOpcao = QStringLiteral("8");
    } else {
        QString subTotal = v.textoSubTotal.trimmed();
        if (subTotal.startsWith(QStringLiteral("R$ "))) subTotal = subTotal.mid(3);
        subTotal.remove(QLatin1Char('.'));
        l.dsEvento = QStringLiteral("Cancelamento de Pedido, dest: ") + v.dest->_CODIGO;
        l.vlValor = Currency::deTexto(subTotal.replace(QLatin1Char(','), QLatin1Char('.'))).value_or(Currency());
        l.cdUsuario = inteiroOuFalha(v.cdOperadorCancelamento, QStringLiteral("O código do operador"));
        l.cdOpcao = QStringLiteral("9");
    }
    linha(l);
    // A discount or release that waited for the number: its own event, hour,
    // option, user and date, the discount of this moment, no document.
    if (const TLogEvento* e = registro_->logEvento.get()) {
        TLinhaDoLog a;
        a.dsEvento = e->dsEvento;
        a.dtEvento = e->dtEvento;
        a.hrEvento = e->hrEvento;
        a.vlValor = v.totaisNF->_vDesconto;
        a.cdUsuario = e->cdUsuario;
        a.cdOpcao = e->cdOpcao;
        a.dataXmlRestaurado = registro_->dataXmlRestaruado;
        linha(a);
    }
    return r;
}

bool TGravacaoVenda::registrarVendaGravada(db::Conexao& conexao, TRegistroDeEventos& registro,
                                           const TMarcaVendaGravada& l) {
    const auto pedido = [&] {
        if (!registro.SalvarLogEventos(documentoDoLog(l.comPrevendas), l.data.startOfDay(), lerHoraServidor(conexao),
                                       l.numero, QStringLiteral("Pedido KE "), l.totalNF, l.operador,
                                       QStringLiteral("8"), true, true))
            throw Excecao(registro.ultimaFalha());
    };
    // A mark of an older version names no operation, nor the sale's total
    // and operator: its row cannot be told apart from one written already.
    if (l.operacao.vazia()) return false;
    return db::concluirOperacao(conexao, l.operacao, [&] {
        // Stored with the sale since the row goes in its transaction; only
        // a sale an older version stored lacks it.
        db::Query q(conexao);
        q.setSQL(QStringLiteral("select count(*) from LogEventos where dsLancamento = :N and cdOpcao = '8' and "
                                "dsDocumento = 'Pedido KE '"));
        q.param(QStringLiteral("N"), l.numero);
        q.open();
        const bool temLinha = q.campo(0).asInteger() > 0;
        q.close();
        if (!temLinha) pedido();
    });
}
