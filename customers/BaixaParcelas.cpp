/*
 * Settles a customer's open instalments: lists them, plans how the amount received spreads over
 * them, and writes the result. The plan is pure calculation on the data handed in; the writing
 * step makes it first, then does all its writes in one transaction. Each instalment is written
 * only while it still holds the values the list showed, so the raw keys and balances read for the
 * list must travel unchanged to the write. A failure on the way undoes the whole settlement.
 */
#include "customers/BaixaParcelas.h"
#include "core/PartesLancamento.h"
#include "core/PartesParcela.h"
#include "customers/JurosParcelas.h"
#include "customers/LancamentoDigitado.h"

#include "core/Funcoes.h"
#include "core/LogEventos.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "core/HistoricosCaixa.h"
#include "platform/Excecao.h"
#include "platform/db/EscritaNaLinhaLida.h"
#include "platform/db/Query.h"
#include "payment/LiquidacaoCreditoCliente.h"
#include "platform/money/TextoDecimal.h"

#include <QVariant>

#include <algorithm>

namespace {

// Must stay above CHAVE, which is built from it: the constants of one file are initialised in the
// order they are written.
const QString SALDO = parcela::saldo();

// The key of an instalment row, and the condition that it is still as the
// list showed it: open, with the listed balance.
const QString CHAVE = QStringLiteral(
    "dsLancamento = :LANCAMENTO and cdPessoa = :COD_PESSOA and dsDocumento = :DOCUMENTO and dsStatus = :STATUS "
    "and dtPagamento is null and ") + db::condicaoValorLido(SALDO, QStringLiteral("SALDO_LISTADO"));

// The instalment's launch still owed by the customer, as the list required
// it: one another program cancelled (or passed to an agreement) since the
// list showed it is not settled.
const QString LANCAMENTO_AINDA_DEVIDO =
    QStringLiteral("exists (select 1 from Lancto LD where LD.dsLancamento = Parcela.dsLancamento and "
                   "LD.cdPessoa = Parcela.cdPessoa and LD.dsStatus = Parcela.dsStatus and ") +
    lancamento::devidaPeloCliente(QStringLiteral("LD")) + QStringLiteral(")");

// Pads but never cuts: a text longer than its width stays whole and shifts the columns after it.
QString campo(const QString& valor, int largura) { return valor.leftJustified(largura, QLatin1Char(' ')); }

// An invalid date becomes an empty text, which the list line then pads to a blank column.
QString data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// A write of the instalment as listed, with `saldoListado` its balance and
// `acrescimoListado` its surcharge. The receipt line states the surcharge,
// the discount and the value listed: the same balance made of others (a
// surcharge and an equal discount given by another till) is not the
// instalment listed.
db::EscritaNaLinhaLida escritaDaParcela(const TParcelaAberta& p, int cdPessoa, Currency saldoListado,
                                        Currency acrescimoListado) {
    // NULL counts as zero in the three amounts below, so a row that never had a surcharge or
    // discount still matches a listed zero.
    db::EscritaNaLinhaLida e(QStringLiteral("Parcela"), CHAVE);
    e.exigir(db::condicaoValorLido(QStringLiteral("COALESCE(vlAcrescimo, 0)"), QStringLiteral("ACRESCIMO_LISTADO")))
        .exigir(db::condicaoValorLido(QStringLiteral("COALESCE(vlDesconto, 0)"), QStringLiteral("DESCONTO_LISTADO")))
        .exigir(db::condicaoValorLido(QStringLiteral("COALESCE(vlValor, 0)"), QStringLiteral("VALOR_LISTADO")))
        .exigir(LANCAMENTO_AINDA_DEVIDO);
    // The key goes in as it was stored, blanks included; the trimmed copies are for showing and
    // for the receipt.
    e.param(QStringLiteral("LANCAMENTO"), p.lancamentoGravado);
    e.param(QStringLiteral("COD_PESSOA"), cdPessoa);
    e.param(QStringLiteral("DOCUMENTO"), p.documentoGravado);
    e.param(QStringLiteral("STATUS"), p.status);
    // Balance and surcharge come as parameters instead of from the listed instalment because
    // gravar may already have raised both in this same transaction.
    e.param(QStringLiteral("SALDO_LISTADO"), saldoListado);
    e.param(QStringLiteral("ACRESCIMO_LISTADO"), acrescimoListado);
    e.param(QStringLiteral("DESCONTO_LISTADO"), p.desconto);
    e.param(QStringLiteral("VALOR_LISTADO"), p.valor);
    return e;
}

// The launches of the instalments to settle, held until the commit in one
// order (launch, then status), before any instalment is written: the
// launch's row before its instalments, as a cancellation takes them. A
// cancellation in progress on another till or program makes the settlement
// wait for it, and the launch is then read as it left it (the instalments'
// writes require it still owed). SQLite already holds the whole database.
void travarLancamentos(db::Query& q, int cdPessoa, const std::vector<std::pair<QString, QString>>& lancamentos) {
    // Without launches the condition would end in "and ()", which is not valid SQL.
    if (lancamentos.empty()) return;
    QStringList condicoes;
    // Each launch gets its own numbered pair of parameters, :L0 and :S0, then :L1 and :S1; the
    // loop that binds them below must number them the same way.
    for (std::size_t i = 0; i < lancamentos.size(); ++i)
        condicoes << QStringLiteral("(dsLancamento = :L%1 and dsStatus = :S%1)").arg(i);
    q.setSQL(QStringLiteral("Select dsLancamento From Lancto {UPDLOCK} Where cdPessoa = :PESSOA and (") +
             condicoes.join(QStringLiteral(" or ")) +
             QStringLiteral(") Order By dsLancamento, dsStatus {FOR_UPDATE}"));
    q.param(QStringLiteral("PESSOA"), cdPessoa);
    for (std::size_t i = 0; i < lancamentos.size(); ++i)
        q.param(QStringLiteral("L%1").arg(i), lancamentos[i].first)
            .param(QStringLiteral("S%1").arg(i), lancamentos[i].second);
    // Nothing is taken from the rows: they are read through to the end only for the locks.
    q.open();
    while (!q.eof()) q.next();
    q.close();
}

// Gives the server's clock as text for the event log, or an empty text when the query returns no
// row.
QString horaDoServidor(db::Conexao& c) {
    db::Query q(c);
    q.setSQL(c.dialeto().sqlHoraServidor());
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("hora")).asString();
}

// The discount `total` (0 <= total <= soma) spread over `saldos` in
// proportion to them, exactly to the cent: each share is the step of the
// running proportion rounded with halves away from zero, so the last takes
// the remainder, the shares add up to the discount, none is negative and
// none takes more than its balance.
std::vector<Currency> repartirDesconto(const std::vector<Currency>& saldos, Currency soma, Currency total) {
    const std::size_t n = saldos.size();
    std::vector<Currency> partes(n);
    // A sum of zero would be a division by zero in the proportion; the shares then all stay at
    // zero.
    if (n == 0 || soma <= Currency()) return partes;
    Currency acumulado, repartido;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        acumulado += saldos[i];
        // The running total is rounded, not each share, so rounding errors do not pile up. A
        // discount of 1,00 over three balances of 10,00 reaches 0,33 and then 0,67, which gives
        // shares of 0,33, 0,34 and, for the last, 0,33.
        const Currency ate = Currency::proporcaoArredondada(acumulado, total, soma, 2);
        partes[i] = std::clamp(ate - repartido, Currency(), saldos[i]);
        repartido += partes[i];
    }
    partes[n - 1] = std::clamp(total - repartido, Currency(), saldos[n - 1]);
    // Balances with more than two decimals can leave a ten-thousandth over
    // or short: it goes to the nearest instalment from the end with room.
    Currency falta = total;
    for (Currency c : partes) falta -= c;
    // Walks from the last instalment to the first. Balances 1,005 and 0,002 with a discount of
    // 1,006 first get 1,00 and 0,002; the missing 0,004 finds no room in the second and goes to
    // the first, which ends at 1,004.
    for (std::size_t i = n; i-- > 0 && !falta.eZero();) {
        const Currency nova = std::clamp(partes[i] + falta, Currency(), saldos[i]);
        // Only what the share really took is deducted. The difference may also be negative: shares
        // then shrink, down to zero at the lowest.
        falta -= nova - partes[i];
        partes[i] = nova;
    }
    return partes;
}

} // namespace

// Total balance of the ticked instalments. gravar subtracts the selection from it to state the
// discount: 100,00 ticked and a selection of 90,00 give 10,00.
static Currency somaMarcadas(const TDadosBaixa& d) {
    Currency s;
    for (const TParcelaAberta& p : d.parcelas)
        if (p.marcada) s += p.saldo;
    return s;
}

// --- the list ------------------------------------------------------------------------------

QString TParcelaAberta::texto(bool valorBruto) const {
    // The fifth column has two uses: the balance with the launch's discount added back, or the
    // issue date.
    const QString quinto = valorBruto ? (saldo + descontoLancamento).formatar(2) : data(emissao);
    const QString sep = QStringLiteral(" |");
    return campo(lancamento, 10) + sep + campo(documento, 10) + sep + campo(data(vencimento), 10) + sep +
           campo(saldo.formatar(2), 10) + sep + campo(quinto, 10) + sep + campo(vendedor, 5) + sep + status.trimmed() + sep +
           campo(valor.formatar(2), 10) + sep + campo(acrescimo.formatar(2), 10) + sep +
           campo(desconto.formatar(2), 10);
}

// The order of the rows matters beyond the screen: planejar spends the amount in list order, so
// another Order By would settle other instalments. Two discounts come back: "Desconto" is the
// launch's, vlDesconto the instalment's own.
QString TBaixaParcelas::sqlParcelasAbertas(bool porLancamento, bool valorBruto) {
    return QStringLiteral("Select P.dsLancamento, P.dsDocumento, P.dtVencimento, L.cdComissao, L.dsStatus, "
                          "L.vlDesconto as Desconto, L.dtEmissao, ") +
           parcela::saldo(QStringLiteral("P")) +
           QStringLiteral(" as Saldo, P.vlAcrescimo, P.vlDesconto, P.vlValor, P.vlAcrescimoBaixa "
                          "From Parcela P {NOLOCK} "
                          "Inner Join Lancto L {NOLOCK} on (P.dsLancamento = L.dsLancamento and P.cdPessoa = "
                          "L.cdPessoa and P.dsStatus = L.dsStatus) "
                          "Where P.cdPessoa = :CODIGO and P.dtPagamento is null and ") +
           lancamento::devidaPeloCliente(QStringLiteral("L")) + QStringLiteral(" ") +
           (porLancamento ? QStringLiteral("and ") +
                                lancamento_digitado::condicaoSql(QStringLiteral("L.dsLancamento"),
                                                                 QStringLiteral("numeroLancamento")) +
                                QStringLiteral(" ")
                          : QString()) +
           QStringLiteral("Order by ") + parcela::ordemDoVencimento(QStringLiteral("P")) +
           (valorBruto ? QStringLiteral(", L.dtEmissao, P.dsLancamento, ") : QStringLiteral(", P.dsLancamento, ")) +
           parcela::ordemDaParcela(QStringLiteral("P"));
}

std::vector<TParcelaAberta> lerParcelasAbertas(db::Conexao& conexao, int cdPessoa, const QString& lancamento,
                                               bool valorBruto) {
    db::Query q(conexao);
    // One answer decides both whether the SQL contains the launch condition and whether its
    // parameter is bound; the two must agree.
    const bool porLancamento = lancamento_digitado::informado(lancamento);
    q.setSQL(TBaixaParcelas::sqlParcelasAbertas(porLancamento, valorBruto));
    q.param(QStringLiteral("CODIGO"), cdPessoa);
    if (porLancamento) q.param(QStringLiteral("numeroLancamento"), lancamento_digitado::paraComparar(lancamento));
    q.open();
    std::vector<TParcelaAberta> r;
    for (; !q.eof(); q.next()) {
        TParcelaAberta p;
        // Key texts are kept twice: as stored, to find the row again when writing, and trimmed, to
        // show and to copy to the receipt.
        p.lancamentoGravado = q.campo(QStringLiteral("dsLancamento")).asString();
        p.documentoGravado = q.campo(QStringLiteral("dsDocumento")).asString();
        p.lancamento = p.lancamentoGravado.trimmed();
        p.documento = p.documentoGravado.trimmed();
        p.vencimento = q.campo(QStringLiteral("dtVencimento")).asDate();
        p.vendedor = q.campo(QStringLiteral("cdComissao")).asString().trimmed();
        // Kept as stored: it is part of the key the settlement writes the row by.
        p.status = q.campo(QStringLiteral("dsStatus")).asString();
        p.descontoLancamento = q.campo(QStringLiteral("Desconto")).asCurrency();
        p.emissao = q.campo(QStringLiteral("dtEmissao")).asDate();
        // Two figures come from one column: `devido` is what the plan calculates with, `gravado`
        // is what the write later compares with the row.
        const parcela::SaldoLido saldo = parcela::lerSaldo(q.campo(QStringLiteral("Saldo")));
        p.saldo = saldo.devido;
        p.saldoGravado = saldo.gravado;
        p.acrescimo = q.campo(QStringLiteral("vlAcrescimo")).asCurrency();
        p.desconto = q.campo(QStringLiteral("vlDesconto")).asCurrency();
        p.valor = q.campo(QStringLiteral("vlValor")).asCurrency();
        p.acrescimoBaixa = q.campo(QStringLiteral("vlAcrescimoBaixa")).asCurrency();
        r.push_back(std::move(p));
    }
    return r;
}

// Asks the same class that supplies the credit documents consumirCredito settles.
Currency lerCreditoDoCliente(db::Conexao& conexao, int cdPessoa) {
    return TLiquidacaoCreditoCliente::creditoDisponivel(conexao, cdPessoa);
}

// Every tender must be in this sum: planejar compares it with the amount plus the surcharge, so
// one left out would make it refuse the settlements that use it.
Currency TRecebimentoBaixa::soma() const {
    return dinheiro + chequeVista + chequePrazo + deposito + credito + boleto + transferencia + pix + cartao;
}

// The tenders that go to the bank account. gravar writes their total as a single account movement;
// the card is not among them.
Currency TRecebimentoBaixa::bancario() const { return boleto + deposito + transferencia + pix; }

// --- the plan ------------------------------------------------------------------------------

std::vector<TBaixaPlanejada> TBaixaParcelas::planejar(const TDadosBaixa& d) {
    // The plan uses only the data handed in and throws at the first rule broken, so a refused
    // settlement has written nothing. The order of the checks decides which message the user sees.
    const TRecebimentoBaixa& t = d.recebido;
    // The sum check further down would not notice a negative tender: 150,00 in cash and -50,00 on
    // the card still add up to 100,00.
    for (Currency v : {t.dinheiro, t.chequeVista, t.chequePrazo, t.deposito, t.credito, t.boleto, t.transferencia,
                       t.pix, t.cartao})
        if (v < Currency()) throw Excecao(QStringLiteral("Um valor de recebimento não pode ser negativo."));
    if (d.valorBaixa < Currency() || d.acrescimo < Currency() || d.selecao < Currency())
        throw Excecao(QStringLiteral("Os valores da baixa não podem ser negativos."));
    // An account is demanded only with bank control on and a bank tender present.
    if (d.controleBancario && d.nrConta.trimmed().isEmpty() && t.bancario() > Currency())
        throw Excecao(mensagemContaBancaria());
    const Currency recebido = d.valorBaixa + d.acrescimo;
    if (recebido <= Currency()) throw Excecao(QStringLiteral("Digite um valor naior que 0 (zero) para a baixa"));
    // Every centavo received goes to an instalment: the tenders are the amount
    // plus the surcharge, exactly.
    if (t.soma().arredondada(2) != recebido.arredondada(2)) throw Excecao(mensagemSomaDiverge());
    if (!d.creditoSemConferencia && t.credito > d.creditoDoCliente) throw Excecao(mensagemCreditoMaior());
    // The limit is the balance of the whole list, ticked or not, because what the ticked
    // instalments do not need passes on to the others. The surcharge is not counted against it.
    Currency listado;
    for (const TParcelaAberta& p : d.parcelas) listado += p.saldo;
    if (d.valorBaixa > listado) throw Excecao(mensagemMaiorQueParcelas());

    // Holds positions in d.parcelas, in ascending order, so list order is preserved; `indice` in
    // the plan refers to the same positions.
    std::vector<int> marcadas;
    Currency somaMarcadas;
    for (int i = 0; i < static_cast<int>(d.parcelas.size()); ++i)
        if (d.parcelas[i].marcada) {
            marcadas.push_back(i);
            somaMarcadas += d.parcelas[i].saldo;
        }

    std::vector<TBaixaPlanejada> plano;
    // Only the amount is spread; the surcharge never enters this remainder.
    Currency resto = d.valorBaixa;
    // In discount mode `selecao` is what the customer pays for the ticked instalments after the
    // discount. With 60,00 and 40,00 ticked and a selection of 90,00, the discount of 10,00 splits
    // into 6,00 and 4,00, so 54,00 and 36,00 are amortised, while the receipt lines show 50,00 and
    // 40,00. Both pairs add up to 90,00.
    if (d.modoDesconto) {
        if (d.acrescimo > Currency())
            throw Excecao(QStringLiteral("Não é possível lançar acréscimo e desconto na mesma baixa."));
        if (marcadas.empty() || d.selecao <= Currency())
            throw Excecao(QStringLiteral("Selecione pelo menos uma parcela."));
        // A selection above the ticked total would turn the discount negative.
        if (d.selecao > somaMarcadas)
            throw Excecao(QStringLiteral("O valor da seleção não pode ser maior que a soma das parcelas selecionadas."));
        if (d.valorBaixa < d.selecao)
            throw Excecao(QStringLiteral("O valor para baixa não pode ser menor que o valor da seleção com desconto."));
        std::vector<Currency> saldos;
        for (int i : marcadas) saldos.push_back(d.parcelas[i].saldo);
        const std::vector<Currency> partes = repartirDesconto(saldos, somaMarcadas, somaMarcadas - d.selecao);
        // Each instalment takes its share of the discount; the receipt shows
        // the whole discount on its first line (on the next ones only for
        // what exceeds the first balance, so that no line goes negative).
        Currency descontoNoRecibo = somaMarcadas - d.selecao;
        for (std::size_t k = 0; k < marcadas.size(); ++k) {
            const Currency saldo = d.parcelas[marcadas[k]].saldo;
            TBaixaPlanejada b;
            b.indice = marcadas[k];
            b.integral = true;
            b.quita = true;
            b.desconto = partes[k];
            b.amortizado = saldo - partes[k];
            // Caps the line's discount at its balance: with 5,00 and 95,00 ticked and 10,00 off,
            // the lines show 0,00 and 90,00.
            const Currency nestaLinha = std::min(descontoNoRecibo, saldo);
            b.pagamento = saldo - nestaLinha;
            descontoNoRecibo -= nestaLinha;
            plano.push_back(b);
        }
        // All ticked instalments are now in the plan, so what exceeds the selection can only go to
        // unticked ones.
        resto = d.valorBaixa - d.selecao;
    } else {
        // The ticked instalments, in list order, that the amount covers in
        // full; the first it does not cover takes what is left.
        bool acrescimoPosto = false;
        for (int i : marcadas) {
            const Currency saldo = d.parcelas[i].saldo;
            // Stops at the first instalment not covered and does not look for a smaller one
            // further on. For 100,00 over 80,00, 50,00 and 20,00, the first is settled and the
            // 20,00 left becomes a part payment of the second.
            if (resto < saldo) break;
            TBaixaPlanejada b;
            b.indice = i;
            b.integral = true;
            b.quita = true;
            b.amortizado = saldo;
            b.pagamento = saldo;
            // The whole surcharge goes to the first instalment settled here. It is amortised as
            // well, because gravar first raises the instalment's surcharge by the same value: a
            // balance of 100,00 with 5,00 added needs 105,00 to close.
            if (!acrescimoPosto && d.acrescimo > Currency()) {
                b.acrescimo = d.acrescimo;
                b.amortizado += d.acrescimo;
                b.pagamento += d.acrescimo;
                acrescimoPosto = true;
            }
            plano.push_back(b);
            resto -= saldo;
        }
        // The surcharge needs a ticked instalment that the amount covers in full: 60,00 plus a
        // surcharge of 5,00 on a single ticked 100,00 is refused.
        if (d.acrescimo > Currency() && !acrescimoPosto)
            throw Excecao(QStringLiteral("Para lançar um acréscimo é preciso selecionar pelo menos uma parcela!"));
    }

    if (resto > Currency()) {
        // The part left over goes, in list order, first to the ticked
        // instalments the amount did not cover, then to the unticked ones:
        // each one it covers is settled, the first it does not cover is paid
        // in part. The amount is at most the listed total, so it always finds
        // room outside discount mode.
        std::vector<int> restantes;
        // Ticked instalments already planned are left out, otherwise the same row would be settled
        // twice.
        for (int i : marcadas) {
            bool planejada = false;
            for (const TBaixaPlanejada& b : plano) planejada = planejada || b.indice == i;
            if (!planejada) restantes.push_back(i);
        }
        for (int i = 0; i < static_cast<int>(d.parcelas.size()); ++i)
            if (!d.parcelas[i].marcada) restantes.push_back(i);
        for (int i : restantes) {
            if (resto <= Currency()) break;
            const Currency saldo = d.parcelas[i].saldo;
            // A balance of zero or less has nothing to receive and would only add an empty receipt
            // line.
            if (saldo <= Currency()) continue;
            TBaixaPlanejada b;
            b.indice = i;
            // With 30,00 left for balances of 20,00 and 50,00, the first is settled and the second
            // receives 10,00 and stays open. A part payment uses up the remainder, so only the
            // last item of a plan can be one.
            b.integral = resto >= saldo;
            b.quita = b.integral;
            b.amortizado = std::min(resto, saldo);
            b.pagamento = b.amortizado;
            plano.push_back(b);
            resto -= b.amortizado;
        }
        // Happens in discount mode when everything is ticked: a list of 100,00, a selection of
        // 90,00 and an amount of 100,00 leave 10,00 with no instalment to take it.
        if (resto > Currency())
            throw Excecao(d.modoDesconto ? mensagemDiferencaSemParcelas() : mensagemMaiorQueParcelas());
    }
    // gravar depends on at least one item, since it inserts the receipt together with the first.
    if (plano.empty()) throw Excecao(QStringLiteral("Selecione pelo menos uma parcela."));
    return plano;
}

// --- the store -----------------------------------------------------------------------------

TBaixaParcelas::TBaixaParcelas(db::Conexao& conexao, TRegistroDeEventos* registro)
    : conexao_(conexao), registro_(registro) {}

// The two engines return the new number in different places of the statement: OUTPUT stands before
// the values, RETURNING after them. In both, the number is the only column of the result.
QString TBaixaParcelas::sqlRecibo(bool sqlServer) {
    const QString colunas = QStringLiteral("Insert Into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor, dsObs) ");
    const QString valores = QStringLiteral("Values (:COD_PESSOA, :DATA, :COD_FUNCIONARIO, :VALOR, :OBS)");
    return sqlServer ? colunas + QStringLiteral("OUTPUT INSERTED.idRecibo ") + valores
                     : colunas + valores + QStringLiteral(" RETURNING idRecibo");
}

// Writes the receipt header once per settlement. `valor` is the total of all its lines, while the
// seller is the one of the first instalment planned.
void TBaixaParcelas::inserirRecibo(db::Query& q, const TDadosBaixa& d, const TParcelaAberta& p, Currency valor,
                                   TResultadoBaixa& r) {
    q.setSQL(sqlRecibo(conexao_.motor() == db::Motor::SQLServer));
    q.param(QStringLiteral("COD_PESSOA"), d.cdPessoa);
    q.param(QStringLiteral("DATA"), d.dataBaixa);
    bool vendedorOk = false;
    const int vendedor = p.vendedor.toInt(&vendedorOk);
    // A seller code that is empty or not a whole number is stored as NULL and does not stop the
    // settlement.
    if (vendedorOk)
        q.param(QStringLiteral("COD_FUNCIONARIO"), vendedor);
    else
        q.paramNulo(QStringLiteral("COD_FUNCIONARIO"));
    q.param(QStringLiteral("VALOR"), valor);
    if (d.obs.trimmed().isEmpty())
        q.paramNulo(QStringLiteral("OBS"));
    else
        q.param(QStringLiteral("OBS"), d.obs);
    // Opened like a query, although it is an insert, because the statement returns the new number.
    q.open();
    const qint64 id = q.eof() ? 0 : q.campo(0).asLargeInt();
    q.close();
    // Without a number the receipt's lines could not refer to it; the exception makes gravar undo
    // the transaction.
    if (id < 1) throw Excecao(QStringLiteral("O número do recibo não foi devolvido pelo banco de dados."));
    r.numeroDoRecibo = QString::number(id).left(20);
}

// Takes the credit used in this settlement out of the customer's credit documents, in the order
// the query returns them. With credits of 30,00 and 50,00 and 40,00 used, the first is settled and
// the second gives 10,00. It must run inside gravar's transaction, so that the locks last until
// the commit.
void TBaixaParcelas::consumirCredito(db::Query& q, const TDadosBaixa& d) {
    struct Doc {
        QString lancamento, documento;
        parcela::SaldoLido saldo;
    };
    // All documents are read into memory first, because the same query object then runs the
    // updates.
    std::vector<Doc> docs;
    q.setSQL(TLiquidacaoCreditoCliente::sqlDocumentosBloqueados(conexao_.motor()));
    q.param(QStringLiteral("PESSOA"), d.cdPessoa);
    q.open();
    for (; !q.eof(); q.next())
        // The credit's key as stored (another program may leave a space after it).
        docs.push_back({q.campo(QStringLiteral("Lancamento")).asString(), q.campo(QStringLiteral("Documento")).asString(),
                        parcela::lerSaldo(q.campo(QStringLiteral("Saldo")))});
    q.close();
    Currency resto = d.recebido.credito;
    for (const Doc& doc : docs) {
        if (resto <= Currency()) break;
        if (doc.saldo.devido <= Currency()) continue;
        // No value here means that the rest does not settle this document: it is then amortised by
        // that rest and stays open.
        const std::optional<Currency> quitado = doc.saldo.quitadoPor(resto);
        const bool quita = quitado.has_value();
        const Currency valor = quita ? *quitado : resto;
        TLiquidacaoCreditoCliente::amortizacao(doc.lancamento, doc.documento, d.cdPessoa, valor, quita, d.dataBaixa,
                                               doc.saldo.gravado)
            .executar(q, mensagemConcorrencia());
        resto -= valor;
    }
    // Read under the lock, the credit no longer covers what was typed:
    // another till spent it meanwhile.
    if (resto > Currency() && !d.creditoSemConferencia) throw Excecao(mensagemConcorrencia());
}

// Plans first, then writes in a fixed order: launch locks, receipt, instalments with their receipt
// lines, cash rows, credit, bank movement, hooks, commit. The result it returns is filled along
// the way, and later steps read the receipt number, launch and status from it.
TResultadoBaixa TBaixaParcelas::gravar(const TDadosBaixa& d) {
    TResultadoBaixa r;
    r.plano = planejar(d);
    // Read once, before the transaction starts, so all log rows of one settlement carry the same
    // time.
    const QString hora = horaDoServidor(conexao_);

    db::Operacao propria;
    // The caller may supply the operation; without one, a new one is made here. `propria` is
    // declared outside the try block because `op` may refer to it until the end.
    if (!operacao) propria = db::novaOperacao(QStringLiteral("BAIXA"), d.caixa, QString::number(d.cdPessoa));
    db::Operacao& op = operacao ? *operacao : propria;
    db::prepararOperacao(conexao_);
    conexao_.iniciarTransacao();
    try {
        // Registered inside the transaction, so the record of the operation stays or goes together
        // with the settlement.
        db::registrarOperacao(conexao_, op);
        db::Query q(conexao_);
        {
            // Several instalments may belong to one launch; each pair of launch and status is
            // collected once.
            std::vector<std::pair<QString, QString>> lancamentos;
            for (const TBaixaPlanejada& b : r.plano) {
                const TParcelaAberta& p = d.parcelas[b.indice];
                std::pair<QString, QString> chave{p.lancamentoGravado, p.status};
                if (std::find(lancamentos.begin(), lancamentos.end(), chave) == lancamentos.end())
                    lancamentos.push_back(std::move(chave));
            }
            travarLancamentos(q, d.cdPessoa, lancamentos);
        }
        // The header is written before its lines, so its total is added up from the plan. It
        // equals the amount plus the surcharge, also in discount mode.
        Currency totalRecibo;
        for (const TBaixaPlanejada& b : r.plano) totalRecibo += b.pagamento;
        const TParcelaAberta* ultima = nullptr;
        for (const TBaixaPlanejada& b : r.plano) {
            const TParcelaAberta& p = d.parcelas[b.indice];
            // The number is still empty only on the first pass, so one receipt serves all the
            // instalments.
            if (r.numeroDoRecibo.isEmpty()) inserirRecibo(q, d, p, totalRecibo, r);
            // Overwritten on each pass: the cash rows below carry the launch of the last
            // instalment planned.
            r.lancamentoDaParcela = p.lancamento.left(10);
            Currency saldoListado = p.saldoGravado;
            Currency acrescimoListado = p.acrescimo;
            // A surcharge takes two writes of the same row: this one raises what is owed, the
            // later one pays it.
            if (b.acrescimo > Currency()) {
                escritaDaParcela(p, d.cdPessoa, saldoListado, acrescimoListado)
                    .somar(QStringLiteral("vlAcrescimo"), b.acrescimo)
                    .definir(QStringLiteral("vlAcrescimoBaixa"), b.acrescimo, p.acrescimoBaixa)
                    .executar(q, mensagemConcorrencia());
                // The row has just changed, so the next write must expect the new figures: a
                // balance of 100,00 with a surcharge of 5,00 is now looked for as 105,00. Without
                // this step the settlement would collide with its own first write.
                saldoListado += b.acrescimo;
                acrescimoListado += b.acrescimo;
            }

            q.setSQL(QStringLiteral(
                "Insert Into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc, "
                "dtVencimento_Doc, vlAcrescimo, vlDesconto, vlValorParcela) Values (:N_RECIBO, :LANCAMENTO, "
                ":DOCUMENTO, :VALOR, :EMISSAO, :VENCIMENTO, :ACRESCIMO, :DESCONTO, :VALOR_PARCELA)"));
            q.param(QStringLiteral("N_RECIBO"), r.numeroDoRecibo.toLongLong());
            q.param(QStringLiteral("LANCAMENTO"), p.lancamento);
            q.param(QStringLiteral("DOCUMENTO"), p.documento);
            q.param(QStringLiteral("VALOR"), b.pagamento);
            // In gross-value mode the line carries the settlement date in place of the launch's
            // issue date.
            const QDate emissao = d.valorBruto ? d.dataBaixa : p.emissao;
            if (emissao.isValid())
                q.param(QStringLiteral("EMISSAO"), emissao);
            else
                q.paramNulo(QStringLiteral("EMISSAO"));
            if (p.vencimento.isValid())
                q.param(QStringLiteral("VENCIMENTO"), p.vencimento);
            else
                q.paramNulo(QStringLiteral("VENCIMENTO"));
            // The total surcharge of the instalment: what it already had plus what this settlement
            // adds.
            q.param(QStringLiteral("ACRESCIMO"), p.acrescimo + b.acrescimo);
            // In discount mode the line carries the instalment's discounts as
            // a negative amount.
            q.param(QStringLiteral("DESCONTO"), d.modoDesconto && p.marcada ? -p.desconto - b.desconto : p.desconto);
            q.param(QStringLiteral("VALOR_PARCELA"), p.valor);
            q.execSQL();

            db::EscritaNaLinhaLida escrita = escritaDaParcela(p, d.cdPessoa, saldoListado, acrescimoListado);
            // Added to the column, not set, so earlier part payments are kept.
            escrita.somar(QStringLiteral("vlAmortizado"), b.amortizado);
            if (b.integral) {
                escrita.definir(QStringLiteral("dtPagamento"), d.dataBaixa, QDate());
                // In discount mode the plan may also hold unticked instalments paid by the excess
                // amount; they get neither a discount nor a note. For a ticked one, discount and
                // amortisation together make up the balance, as 6,00 and 54,00 do for 60,00. The
                // note quotes the whole discount of the settlement, not this instalment's share.
                if (d.modoDesconto && p.marcada) {
                    // The note goes after the observation as far as the
                    // column holds: what passes its width is cut.
                    escrita.somar(QStringLiteral("vlDesconto"), b.desconto)
                        .calcular(QStringLiteral("dsObservacao"),
                                  QStringLiteral("{SUBSTR}(COALESCE(dsObservacao, '') {CONCAT} :OBS, 1, %1)")
                                      .arg(TAMANHO_OBSERVACAO))
                        .param(QStringLiteral("OBS"), QStringLiteral(" Desconto na baixa R$ ") +
                                                          (somaMarcadas(d) - d.selecao).formatar(2));
                }
            } else {
                // In gross-value mode a part payment marks the document by replacing its last
                // character: "123/1" becomes "123/P".
                QString documento = p.documento;
                if (d.valorBruto && !documento.isEmpty()) documento = documento.left(documento.size() - 1) + u'P';
                // planejar sets `quita` equal to `integral`, so the payment date stays empty here
                // and the instalment remains open with the rest of its balance.
                escrita.definir(QStringLiteral("dsDocumento"), documento, p.documentoGravado)
                    .definir(QStringLiteral("dtPagamento"), b.quita ? d.dataBaixa : QDate(), QDate());
                r.mensagemRestante = QStringLiteral("Quitado parcialmente. Documento: ") + r.lancamentoDaParcela +
                                     QStringLiteral("- Resta :") +
                                     decimal::formatarMoeda(p.saldo - b.amortizado, true);
            }
            // If the row no longer matches what was listed, this message is the one for the user,
            // and the receipt already inserted is undone with the rest.
            escrita.executar(q, mensagemConcorrencia());

            // The log records what the instalment owed when it was settled
            // (its balance, with the surcharge it took), or the part paid.
            const Currency valorDoLog = b.integral ? p.saldo + b.acrescimo : b.amortizado;
            // The log is optional: without a registrar the settlement is written just the same.
            if (registro_)
                registro_->SalvarLogEventos(QStringLiteral("Baixa contas a Receber. Cod: ") + QString::number(d.cdPessoa),
                                            d.dataNegocio.startOfDay(), hora, r.lancamentoDaParcela, p.documento,
                                            valorDoLog, d.operador, QStringLiteral("3"), true, false);
            // At most one item of a plan carries a surcharge, and its value is handed back to the
            // caller here.
            if (b.acrescimo > Currency() && r.auxiliarAcrescimo.eZero()) r.auxiliarAcrescimo = b.acrescimo;
            ultima = &p;
        }
        r.statusDaParcela = ultima ? ultima->status.trimmed().left(1) : QString();

        struct Tender {
            Currency valor;
            const char* nome;
            const char* tPag;
        };
        const TRecebimentoBaixa& t = d.recebido;
        // Each tender becomes a cash row of its own. Deposit, transfer and pix share one text and
        // are told apart only by the code in the last column.
        const Tender tenders[] = {
            {t.dinheiro, "Dinheiro", nullptr},          {t.chequeVista, "Ch a Vista", nullptr},
            {t.chequePrazo, "Ch a Prazo", nullptr},     {t.deposito, "Depóst Bancário", "16"},
            {t.credito, "Credito", nullptr},            {t.boleto, "Dupl Banco", nullptr},
            {t.transferencia, "Depóst Bancário", "18"}, {t.pix, "Depóst Bancário", "17"},
            {t.cartao, "Cartão", nullptr},
        };
        for (const Tender& tender : tenders) {
            // planejar has refused negative tenders, so whatever passes here is positive.
            if (tender.valor.eZero()) continue;
            q.setSQL(QStringLiteral(
                "Insert Into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, nrRecibo, vlValor, "
                "dsDeb_Cred, dsExtenso, dsCaixa, dtEfetiva, cdTurno, cd_Caixa, dstPag, cdParticipante) Values "
                "(:LANCAMENTO, :COD_PESSOA, :STATUS, :OPERADOR, :DATA, :N_RECIBO, :VALOR, 'C', :EXTENSO, "
                ":HISTORICO, {GETDATE}, :TURNO, :CAIXA, :TPAG, :PARTICIPANTE)"));
            q.param(QStringLiteral("HISTORICO"), caixaRecebimentoDeContas());
            q.param(QStringLiteral("LANCAMENTO"), r.lancamentoDaParcela);
            q.param(QStringLiteral("COD_PESSOA"), d.cdPessoa);
            q.param(QStringLiteral("STATUS"), r.statusDaParcela);
            q.param(QStringLiteral("OPERADOR"), d.operador);
            // Cash rows and log rows take the business date; the receipt, the instalment's payment
            // date, the credit and the bank movement take the settlement date.
            q.param(QStringLiteral("DATA"), d.dataNegocio);
            q.param(QStringLiteral("N_RECIBO"), r.numeroDoRecibo.toLongLong());
            q.param(QStringLiteral("VALOR"), tender.valor);
            q.param(QStringLiteral("EXTENSO"), QString::fromUtf8(tender.nome));
            q.param(QStringLiteral("TURNO"), d.turno);
            q.param(QStringLiteral("CAIXA"), d.caixa);
            // The participant goes only with the tenders that have a code, and is NULL as well
            // when no account code was given.
            if (tender.tPag) {
                q.param(QStringLiteral("TPAG"), QString::fromLatin1(tender.tPag));
                if (d.cdConta.trimmed().isEmpty())
                    q.paramNulo(QStringLiteral("PARTICIPANTE"));
                else
                    q.param(QStringLiteral("PARTICIPANTE"), d.cdConta.trimmed());
            } else {
                q.paramNulo(QStringLiteral("TPAG"));
                q.paramNulo(QStringLiteral("PARTICIPANTE"));
            }
            q.execSQL();
        }

        // The credit documents are reduced only when the setting is "S", in either case; otherwise
        // the credit appears in the cash rows alone.
        if (d.baixaAutomaticaCredito.trimmed().toUpper() == u"S" && d.recebido.credito > Currency())
            consumirCredito(q, d);

        // With bank control off, the plan accepts a bank tender without an account; no movement is
        // written then.
        if (!d.nrConta.trimmed().isEmpty() && t.bancario() > Currency()) {
            // An observation typed by the user replaces the standard text, so the receipt number
            // is then found only in its own column.
            const QString historico = d.obs.trimmed().isEmpty()
                                          ? QStringLiteral("RECEBIMENTO DE CONTAS. RECIBO: ") + r.numeroDoRecibo
                                          : d.obs;
            // One movement for all bank tenders together: a deposit of 30,00 and a pix of 20,00
            // enter as 50,00. The values are bound to the query object passed to the function, not
            // to `q`.
            inserirComMaxMaisUm(
                q, QStringLiteral("MovConta"), QStringLiteral("cdlancto"),
                QStringLiteral("nrConta, dtdata, dstipo, vlValor, dsCheque, dsHistorico, nrRecibo"),
                QStringLiteral(":CONTA, :DATA, 'C', :VALOR, :CHEQUE, :HISTORICO, :N_RECIBO"), [&](db::Query& m) {
                    m.param(QStringLiteral("CONTA"), d.nrConta.trimmed());
                    m.param(QStringLiteral("DATA"), d.dataBaixa);
                    m.param(QStringLiteral("VALOR"), t.bancario());
                    m.param(QStringLiteral("CHEQUE"), d.ultimoLancamentoMarcado.left(15));
                    m.param(QStringLiteral("HISTORICO"), historico.left(100));
                    m.param(QStringLiteral("N_RECIBO"), r.numeroDoRecibo.toLongLong());
                });
        }

        // Both hooks run inside the transaction, after all the writes above: an exception from
        // either undoes the settlement. The first receives the query object and can add writes of
        // its own; the second receives the completed result.
        if (antesDeConfirmar) antesDeConfirmar(q);
        if (antesDoCommit) antesDoCommit(r);
        // When it is unknown whether the commit took effect, the error carries the result along,
        // so the caller still has the receipt number to look for.
        try {
            confirmarEscrita(conexao_);
        } catch (const ErroCommitEmDuvida& e) {
            throw ErroBaixaEmDuvida(e.mensagem(), r);
        }
    } catch (...) {
        // The transaction may already be closed by the time an error arrives here. A failure of
        // the rollback itself is swallowed, so that the caller gets the original error.
        if (conexao_.emTransacao()) {
            try {
                conexao_.desfazerTransacao();
            } catch (...) {
            }
        }
        throw;
    }
    return r;
}
