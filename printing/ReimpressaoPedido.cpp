#include "printing/ReimpressaoPedido.h"
#include "core/NumeroDoLancamento.h"
#include "core/ComparacaoCodigos.h"

#include "core/PartesParcela.h"
#include "core/Funcoes.h"
#include "core/HistoricosCaixa.h"
#include "core/Objetos.h"
#include "core/RecebivelCartao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/vendor/BibliotecaVendor.h"
#include "printing/RelPedidos.h"

#include <algorithm>
#include <cmath>

namespace {

QString v00(Currency valor) { return decimal::formatarMoeda(valor); }

// The launch `tabela` as the order printed: of a sale kind (sale, repair,
// other outputs, demonstration, donation, transfer, supplier return), its
// status the order's (bound as `parametro`, read as the shop's database
// compares codes), not marked cancelled. The launch key is number, person and
// status: the same customer may hold the number as a purchase from them
// ("E"), as a launch another program cancelled leaving its till rows and
// instalments, or as a live repair or demonstration of another program (the
// till numbers a sale past the launches of its own status only). None is the
// order; every reader of the copy and of the A4 report that joins the launch
// takes this one condition, with the status statusDoPedidoImpresso chose (or
// the one the sale stored).
//
// With `recebivel`, also the sale's card receivable kept under the customer
// ("B", a second card), whose till row is the sale's payment too.
QString lancamentoDoPedido(const QString& tabela, const QString& parametro, bool recebivel = false) {
    const QString status = tabela + QStringLiteral(".dsStatus");
    const QString doPedido = codigoIgualAoParametroSql(status, parametro) + QStringLiteral(" and ") +
                             statusSql(status, {"F", "H", "I", "J", "R", "L", "M"});
    return QStringLiteral("(") +
           (recebivel ? QStringLiteral("(") + doPedido + QStringLiteral(") or ") + statusSql(status, {"B"}) : doPedido) +
           QStringLiteral(") and ") + linhaNaoCancelada(tabela);
}
// Quantities: numbers, not money, rounded on the decimal they stand for
// (1,005 kg prints 1,01), as the sale receipt prints them.
QString numero00(double valor) { return decimal::arredondarDouble(valor, 2); }

QString dataBr(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The payment rows of the launch (the 40-column copy and the A4 report): its
// till rows of the emission day, and of the day before, where a shift opened
// then and carried past midnight dates its rows (the launch takes the
// server's date, the till rows the shift's). Rows of other days under the
// same launch key are not this sale's.
//
// A sale's cards from the third on (the second with store credit) are
// receivables of their card companies: launches "B" under the company,
// numbered from the sale's number (core/RecebivelCartao), issued the sale's
// day, with their till rows of the sale. They are this sale's payment too;
// of two sales of the number that day, the one whose till rows they share
// (core/RecebivelCartao, recebivelCartaoDaVenda).
QString sqlPagamentos(int numerosDeRecebivel) {
    QStringList marcas;
    for (int i = 0; i < numerosDeRecebivel; ++i) marcas << QStringLiteral(":RECEBIVEL%1").arg(i);
    // The kinds as the shop's database compares them (core/HistoricosCaixa):
    // a settlement another program wrote "RECEBIMENTO DE CONTAS" is not a
    // payment of the sale, a receivable's sale row "VENDA DE PRODUTOS " is.
    return QStringLiteral(
               "Select C.dsExtenso, C.vlValor, C.dtData, L.dtEmissao, C.cdPessoa, C.cd_Caixa, C.cdTurno, "
               "C.dtEfetiva From Caixa C {NOLOCK} "
               "INNER JOIN Lancto L ON L.cdPessoa = C.cdPessoa AND L.dsLancamento = C.dsLancamento "
               "AND L.dsStatus = C.dsStatus "
               "Where NOT (%2) and ((C.dsLancamento = :DSLANCAMENTO and "
               "C.cdPessoa = :CDPESSOA and %6) or (%4 and C.cdPessoa <> :CDPESSOA_VENDA and "
               "L.cdConvenio = C.cdPessoa and %3 and C.dsLancamento in (%1) and "
               "exists (Select 1 From Lancto V {NOLOCK} Where V.dsLancamento = :DSLANCAMENTO_VENDA and "
               "V.cdPessoa = :CDPESSOA_EMISSAO and %5 and V.dtEmissao = L.dtEmissao))) "
               "ORDER BY C.dsExtenso")
        .arg(marcas.join(QStringLiteral(", ")),
             caixaDoTipoSql(QStringLiteral("C.dsCaixa"), caixaTipoSql(caixaRecebimentoDeContas())),
             caixaDoTipoSql(QStringLiteral("C.dsCaixa"), caixaTipoSql(caixaVendaDeProdutos())),
             statusSql(QStringLiteral("C.dsStatus"), {"B"}),
             lancamentoDoPedido(QStringLiteral("V"), QStringLiteral("STATUS_VENDA")),
             lancamentoDoPedido(QStringLiteral("L"), QStringLiteral("STATUS"), true));
}

// A row's tender in this program's spelling, read as the shop's database
// compares it (core/HistoricosCaixa, meioDaLinhaCaixa): "DINHEIRO " another
// program wrote is "Dinheiro", so the copy's and the report's lines, which
// name the tenders in that spelling, count it. Any other text as written.
QString extensoDaLinha(const QString& lido) {
    switch (meioDaLinhaCaixa(lido)) {
    case MeioCaixa::Dinheiro: return QStringLiteral("Dinheiro");
    case MeioCaixa::ChequeVista: return QStringLiteral("Ch a Vista");
    case MeioCaixa::ChequePrazo: return QStringLiteral("Ch a Prazo");
    case MeioCaixa::Cartao: return QStringLiteral("Cartão");
    case MeioCaixa::Prazo: return QStringLiteral("Vend Prazo");
    case MeioCaixa::Credito: return QStringLiteral("Credito");
    case MeioCaixa::Deposito: return QStringLiteral("Depóst Bancário");
    case MeioCaixa::Outro: break;
    }
    return lido.trimmed();
}

bool linhaDoCaixaDaVenda(const QDate& dataDoCaixa, const QDate& emissao) {
    return dataDoCaixa == emissao || dataDoCaixa == emissao.addDays(-1);
}

QList<TPagamentoReimpressao> lerPagamentos(db::Conexao& conexao, const QString& numero, int cdPessoa,
                                           const QString& status) {
    QList<TPagamentoReimpressao> r;
    const QList<TLinhaCaixaDeVenda> daVendas = linhasDasVendasDoNumero(conexao, numero);
    const QStringList recebiveis = numerosDeRecebivelCartao(numero, 4, 10, true);
    db::Query q(conexao);
    q.setSQL(sqlPagamentos(static_cast<int>(recebiveis.size())));
    q.param(QStringLiteral("DSLANCAMENTO"), numero);
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.param(QStringLiteral("CDPESSOA_VENDA"), cdPessoa);
    q.param(QStringLiteral("DSLANCAMENTO_VENDA"), numero);
    q.param(QStringLiteral("CDPESSOA_EMISSAO"), cdPessoa);
    q.param(QStringLiteral("STATUS"), codigoParaComparar(status));
    q.param(QStringLiteral("STATUS_VENDA"), codigoParaComparar(status));
    for (qsizetype i = 0; i < recebiveis.size(); ++i) q.param(QStringLiteral("RECEBIVEL%1").arg(i), recebiveis.at(i));
    q.open();
    // One line per tender, its rows summed.
    for (; !q.eof(); q.next()) {
        if (!linhaDoCaixaDaVenda(q.campo(QStringLiteral("dtData")).asDate(), q.campo(QStringLiteral("dtEmissao")).asDate()))
            continue;
        // A card-company receivable: this sale's, not another's of the number.
        if (const TLinhaCaixaDeVenda linha = linhaCaixaDeVenda(q);
            linha.cdPessoa != cdPessoa && !recebivelCartaoDaVenda(linha, cdPessoa, daVendas))
            continue;
        const QString extenso = extensoDaLinha(q.campo(QStringLiteral("dsExtenso")).asString());
        const Currency valor = q.campo(QStringLiteral("vlValor")).asCurrency();
        // Rows of one tender in two spellings need not come together from
        // the server (each engine sorts case apart its own way).
        const auto mesmo = std::find_if(r.begin(), r.end(),
                                        [&](const TPagamentoReimpressao& p) { return p.extenso == extenso; });
        if (mesmo != r.end())
            mesmo->valor += valor;
        else
            r << TPagamentoReimpressao{extenso, valor};
    }
    // In the order of the tenders' names, whichever spelling came first.
    std::stable_sort(r.begin(), r.end(), [](const TPagamentoReimpressao& a, const TPagamentoReimpressao& b) {
        return a.extenso < b.extenso;
    });
    return r;
}

// The unpaid instalments; the A4 report leaves out those of an agreement. A
// NULL part (written by another program) counts as zero. By due date, one
// left without it (another program's row) after the dated ones on every
// engine (SQLite puts a NULL first, PostgreSQL last: the report's six boxes
// would show other instalments by the server). Those due on one day by their
// number (parcela::ordemDaParcela): their documents, cut to their last ten
// characters, do not sort as text ("4321-10/11" before "54321-2/11").
QList<TParcelaReimpressao> lerParcelas(db::Conexao& conexao, const QString& numero, int cdPessoa,
                                       const QString& status, bool semConvenio) {
    QList<TParcelaReimpressao> r;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select D.* From (Select distinct P.nrParcelas, P.dsDocumento, "
                            "CASE WHEN L.cdConvenio > 0 THEN P.vlValor "
                            "ELSE ") + parcela::valorComAcrescimoEDesconto(QStringLiteral("P")) + QStringLiteral(" "
                            "END as vlValor, "
                            "P.dtVencimento, P.dsObservacao "
                            "From Parcela P {NOLOCK} INNER JOIN Lancto L {NOLOCK} "
                            "ON L.dsLancamento = P.dsLancamento and L.cdPessoa = P.cdPessoa and L.dsStatus = P.dsStatus "
                            "Where L.cdPessoa = :cdPessoa and L.dsLancamento = :dsLancamento "
                            "and ") + lancamentoDoPedido(QStringLiteral("L"), QStringLiteral("STATUS")) +
             QStringLiteral(" and P.dtPagamento is null") +
             (semConvenio ? QStringLiteral(" and L.cdConvenio is null") : QString()) +
             QStringLiteral(") D ORDER BY ") + parcela::ordemDoVencimento(QStringLiteral("D")) + QStringLiteral(", ") +
                 parcela::ordemDaParcela(QStringLiteral("D")));
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.param(QStringLiteral("dsLancamento"), numero);
    q.param(QStringLiteral("STATUS"), codigoParaComparar(status));
    q.open();
    for (; !q.eof(); q.next()) {
        TParcelaReimpressao p;
        p.numero = semConvenio ? q.campo(QStringLiteral("dsDocumento")).asString().trimmed()
                               : q.campo(QStringLiteral("nrParcelas")).asString().trimmed();
        p.valor = q.campo(QStringLiteral("vlValor")).asCurrency();
        p.vencimento = q.campo(QStringLiteral("dtVencimento")).asDate();
        r << p;
    }
    return r;
}

// The launch's items with their launch and, where the catalogue still has
// it, their product: the database keeps no link between an item and the
// catalogue, nor between a launch and the customer's register, and an item
// whose product the back office took out of it (or written with no product),
// or an order whose customer it deleted, is the order's all the same, as its
// total counts it. The customer is the launch's own code (L.cdPessoa). The
// 40-column copy and the A4's header read the same rows.
QString deItensDoPedidoComProduto() {
    return QStringLiteral("From IteLcto I {NOLOCK} "
                          "Inner Join Lancto L {NOLOCK} ON L.dsLancamento = I.dsLancamento and L.dsStatus = I.dsStatus "
                          "and L.cdPessoa = I.cdPessoa "
                          "Left Join Produto P {NOLOCK} ON P.cdProduto = I.cdProduto ");
}

QString primeiroTexto(db::Conexao& conexao, const QString& sql, const QList<std::pair<QString, QVariant>>& parametros,
                      const QString& campo) {
    db::Query q(conexao);
    q.setSQL(sql);
    for (const auto& [nome, valor] : parametros) q.param(nome, valor);
    q.open();
    return q.eof() ? QString() : q.campo(campo).asString().trimmed();
}

}  // namespace

QList<TParcelaReimpressao> lerParcelasRelatorioPedido(db::Conexao& conexao, const QString& numeroLancamento,
                                                      int cdPessoa, const QString& status) {
    return lerParcelas(conexao, numeroLancamento, cdPessoa, status, true);
}

// --- the search --------------------------------------------------------------------------

QString numeroDoPedidoDigitado(const QString& digitado) { return numeroDoLancamentoDigitado(digitado); }

TPedidoAchadoReimpressao buscarPedidoReimpressao(db::Conexao& conexao, const QString& digitado) {
    const QString numeroLancamento = numeroDoPedidoDigitado(digitado);
    TPedidoAchadoReimpressao r;
    db::Query q(conexao);
    // From the launch, its customer's register where it still has one: an
    // order whose customer another program deleted is found with the
    // launch's code and a blank name.
    q.setSQL(QStringLiteral("Select L.vlValor as Valor, L.vlDesconto as Desconto, L.cdPessoa, L.dtEmissao, ") +
             nomeImpressoDaPessoa(QStringLiteral("P"), QStringLiteral("PJ")) + QStringLiteral(" as destinatario "
        "From Lancto L {NOLOCK} "
        "Left Join Pessoa P {NOLOCK} ON P.cdPessoa = L.cdPessoa "
        "Left Join P_Juridica PJ {NOLOCK} ON L.cdPessoa = PJ.cdPessoa "
        "Left Join ITETRANSPORTADORA TR {NOLOCK} ON L.cdPessoa = TR.CDPESSOA and L.dsStatus = TR.DSSTATUS "
        "and L.dsLancamento = TR.DSLANCAMENTO "
        "Inner Join IteLcto I {NOLOCK} ON L.cdPessoa = I.cdPessoa and L.dsStatus = I.dsStatus "
        "and L.dsLancamento = I.dsLancamento "
        "Where L.dsLancamento = :numeroLancamento and ") + statusSql(QStringLiteral("L.dsStatus"), {"F"}) + QStringLiteral(" and ") +
             linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" ORDER BY I.cdIteLcto"));
    q.param(QStringLiteral("numeroLancamento"), numeroLancamento);
    q.open();
    if (q.eof()) return r;
    r.encontrado = true;
    r.valor = q.campo(QStringLiteral("Valor")).asCurrency();
    r.desconto = q.campo(QStringLiteral("Desconto")).asCurrency();
    r.cdPessoa = q.campo(QStringLiteral("cdPessoa")).asInteger();
    r.emissao = q.campo(QStringLiteral("dtEmissao")).asDate();
    r.destinatario = q.campo(QStringLiteral("destinatario")).asString().trimmed();
    return r;
}

// --- the 40-column copy ------------------------------------------------------------------

// Every item of the sale is the copy's, whoever supplies its product to the
// store: the customer may be a supplier too, and the first receipt printed
// the item and the tenders paid it (a copy without it would not add up to
// what was paid).

TPedidoReimpressao lerPedidoReimpressao(db::Conexao& conexao, const QString& numero, int cdPessoa) {
    TPedidoReimpressao p;
    p.numero = numero;
    p.cdPessoa = cdPessoa;
    int cdComissao = -1;
    // One customer's order: the one asked for, or the first item row's. The
    // same number under another customer is another order (a sale from a
    // pre-sale keeps the pre-sale's number).
    if (p.cdPessoa <= 0) {
        db::Query q(conexao);
        q.setSQL(QStringLiteral("Select L.cdPessoa ") + deItensDoPedidoComProduto() +
                 QStringLiteral("Where I.dsLancamento = :LANCTO and ") +
                 statusSql(QStringLiteral("L.dsStatus"), {"F", "H", "I", "J", "R", "L", "M"}) +
                 QStringLiteral(" and ") + linhaNaoCancelada(QStringLiteral("I")) + QStringLiteral(" and ") +
                 linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" ORDER BY I.cdIteLcto"));
        q.param(QStringLiteral("LANCTO"), numero);
        q.open();
        if (!q.eof()) p.cdPessoa = q.campo(QStringLiteral("cdPessoa")).asInteger();
    }
    // That customer's launch of the number that is the order (the sale when
    // there is one): every read below takes it alone.
    const QString status = statusDoPedidoImpresso(conexao, numero, p.cdPessoa);
    {
        db::Query q(conexao);
        q.setSQL(QStringLiteral(
            "Select P.nmProduto, P.dsUnidade, P.cdFabricante, P.dsReferencia, L.dsLancamento, L.cdComissao, "
            "L.dtEmissao, L.dtDataHora, L.vlValor, COALESCE(I.vlUnitario_Bruto, I.vlUnitario) as vlUnitario_bruto, "
            "I.nrQtd, I.vlUnitario, L.vlDesconto, L.vlAcrescimo, L.vlFrete, L.cdPessoa, I.cdProduto ") +
                 deItensDoPedidoComProduto() + QStringLiteral("Where I.dsLancamento = :LANCTO and L.cdPessoa = :CDPESSOA and ") +
                 lancamentoDoPedido(QStringLiteral("L"), QStringLiteral("STATUS")) + QStringLiteral(" and ") +
                 linhaNaoCancelada(QStringLiteral("I")) + QStringLiteral(" ORDER BY I.cdIteLcto"));
        q.param(QStringLiteral("LANCTO"), numero);
        q.param(QStringLiteral("CDPESSOA"), p.cdPessoa);
        q.param(QStringLiteral("STATUS"), codigoParaComparar(status));
        q.open();
        bool primeira = true;
        for (; !q.eof(); q.next()) {
            if (primeira) {
                const db::Campo c = q.campo(QStringLiteral("cdComissao"));
                cdComissao = c.isNull() ? -1 : c.asInteger();
                p.dataHora = q.campo(QStringLiteral("dtDataHora")).asDateTime();
                p.entrega = TPrevenda::entregaNoCentavo(q.campo(QStringLiteral("vlFrete")).asCurrency());
                p.valorLancamento = q.campo(QStringLiteral("vlValor")).asCurrency();
                p.descontoLancamento = q.campo(QStringLiteral("vlDesconto")).asCurrency();
                p.acrescimoLancamento = q.campo(QStringLiteral("vlAcrescimo")).asCurrency();
                primeira = false;
            }
            TItemReimpressao i;
            i.codigo = q.campo(QStringLiteral("cdProduto")).asString().trimmed();
            i.descricao = q.campo(QStringLiteral("nmProduto")).asString().trimmed();
            i.quantidade = q.campo(QStringLiteral("nrQtd")).asFloat();
            i.unitarioBruto = q.campo(QStringLiteral("vlUnitario_bruto")).asCurrency();
            i.unitario = q.campo(QStringLiteral("vlUnitario")).asCurrency();
            p.itens << i;
        }
    }
    {
        db::Query q(conexao);
        q.setSQL(QStringLiteral("Select P.nmPessoa, C.dsPreVenda From Pessoa P {NOLOCK} "
                                "Left Join Cliente C {NOLOCK} ON C.cdPessoa = P.cdPessoa Where P.cdPessoa = :CDPESSOA"));
        q.param(QStringLiteral("CDPESSOA"), p.cdPessoa);
        q.open();
        if (!q.eof()) {
            auto t = [&q](const char* campo) { return q.campo(QString::fromLatin1(campo)).asString().trimmed(); };
            p.nomeCliente = t("nmPessoa");
            p.observacaoCliente = t("dsPreVenda");
        }
        const TEnderecoImpresso e = lerEnderecoImpresso(conexao, p.cdPessoa);
        p.logradouro = e.logradouro;
        p.numeroEndereco = e.numero;
        p.bairro = e.bairro;
        p.cidade = e.cidade;
        p.uf = e.uf;
    }
    p.nomeVendedor = primeiroTexto(conexao,
                                   QStringLiteral("Select DISTINCT P.nmPessoa From Pessoa P {NOLOCK} "
                                                  "Where P.cdPessoa = :CDPESSOA"),
                                   {{QStringLiteral("CDPESSOA"), cdComissao}}, QStringLiteral("nmPessoa"));
    p.pagamentos = lerPagamentos(conexao, numero, p.cdPessoa, status);
    for (const TPagamentoReimpressao& pg : p.pagamentos)
        if (pg.extenso == QLatin1String("Vend Prazo")) {
            p.parcelas = lerParcelas(conexao, numero, p.cdPessoa, status, false);
            break;
        }
    return p;
}

QStringList linhasReimpressaoPedido(const TPedidoReimpressao& p, const TEmpresaReimpressao& empresa,
                                    const QDate& hoje) {
    const QString tracos39(39, QLatin1Char('-'));
    QStringList l;
    l << QStringLiteral(" REIMPRESSAO DE PEDIDO  ") + dataBr(hoje);
    // (47 - length) / 2 blanks, halves to the even neighbour.
    const double meio = std::nearbyint((47.0 - empresa.nome.size()) / 2.0);
    l << QString(meio > 0 ? static_cast<int>(meio) : 0, QLatin1Char(' ')) + empresa.nome;
    l << empresa.endereco.left(35) << empresa.endereco.mid(35, 70);
    l << tracos39;
    l << QStringLiteral("Cliente: ") + p.nomeCliente;
    l << QStringLiteral("End....: ") + p.logradouro + QStringLiteral(", ") + p.numeroEndereco;
    l << QStringLiteral("Bairro : ") + p.bairro;
    l << QStringLiteral("Cid-Est: ") + p.cidade + QStringLiteral(" - ") + p.uf;
    l << QStringLiteral("OBS: ") + p.observacaoCliente;
    l << tracos39;
    l << QStringLiteral("Funcion.: ") + p.nomeVendedor;
    l << tracos39;
    l << QStringLiteral("Pedido N.: ") + p.numero + QStringLiteral("   ") +
             (p.dataHora.isValid() ? p.dataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString());
    l << tracos39;
    l << QStringLiteral("Codigo Descricao    ");
    l << QStringLiteral("Qtd     Preco    Preco Desc      Total");
    l << tracos39;

    Currency bruto;
    Currency liquido;
    for (const TItemReimpressao& i : p.itens) {
        const QString codigo = completarComEspacos(i.codigo, 5, 1);
        QString descricao = i.descricao.left(empresa.descricaoLonga ? 60 : 31);
        while (codigo.size() + descricao.size() < 39) descricao += QLatin1Char(' ');
        if (empresa.descricaoLonga && codigo.size() + descricao.size() > 39) {
            l << codigo + QLatin1Char(' ') + descricao.left(33) << descricao.mid(33, 30);
        } else {
            l << codigo + QLatin1Char(' ') + descricao;
        }
        const Currency valor = decimal::valorDaLinha(i.quantidade, i.unitario);
        l << completarComEspacos(numero00(i.quantidade), 6, 1) + QLatin1Char(' ') +
                 completarComEspacos(v00(i.unitarioBruto), 8, 1) + QLatin1Char(' ') +
                 completarComEspacos(v00(i.unitario), 8, 1) + QStringLiteral("     ") +
                 completarComEspacos(v00(valor), 8, 1) + QLatin1Char(' ');
        bruto += decimal::valorDaLinha(i.quantidade, i.unitarioBruto);
        liquido += valor;
    }
    l << QString(40, QLatin1Char('-'));
    l << QStringLiteral("SUB TOTAL ==>   ") + v00(bruto);
    // The delivery fee the sale took (its freight), as the first receipt
    // shows it: part of the total paid, not of any line.
    const bool comEntrega = p.entrega > Currency();
    if (comEntrega) l << QStringLiteral("ENTREGA ( R$ )  ") + v00(p.entrega);
    // The discount and surcharge of the whole sale: the store keeps them on
    // the launch, its lines at their prices and its value their sum (with the
    // delivery). A launch whose value is not its lines' sum (the items' own
    // discounts stored as the launch's, its value the gross one) has them in
    // the lines already; so has one whose lines carry discounts of their own
    // (what its launch's discount stands for is not told apart).
    const Currency total = liquido + (comEntrega ? p.entrega : Currency());
    const bool ajusteNoLancamento = bruto == liquido && p.valorLancamento == total;
    const Currency descontoDaVenda = ajusteNoLancamento ? p.descontoLancamento : Currency();
    const Currency acrescimoDaVenda = ajusteNoLancamento ? p.acrescimoLancamento : Currency();
    const Currency desconto = bruto - liquido + descontoDaVenda;
    if (!acrescimoDaVenda.eZero()) l << QStringLiteral("ACRESCIMO ( R$ ) ") + v00(acrescimoDaVenda);
    l << QStringLiteral("DESCONTO ( R$ ) ") + v00(desconto);
    // Nothing sold at a gross price (a zero subtotal) gave no discount.
    l << QStringLiteral("DESCONTO (  % ) ") +
             v00(bruto.eZero() ? Currency() : Currency::proporcaoArredondada(desconto, Currency::deBruto(100 * Currency::ESCALA), bruto, 2));
    l << QStringLiteral("TOTAL ======>   ") + v00(total - descontoDaVenda + acrescimoDaVenda);
    l << QStringLiteral(" ");
    l << QStringLiteral("Assinatura:_____________________________");
    l << QStringLiteral("Cliente : ") + p.nomeCliente;
    l << QStringLiteral("Forma de Pagamento: ");
    static const QList<std::pair<QString, QString>> rotulos{
        {QStringLiteral("Dinheiro"), QStringLiteral("A vista: ")},
        {QStringLiteral("Depóst Bancário"), QStringLiteral("Depóst Bancário: ")},
        {QStringLiteral("Ch a Vista"), QStringLiteral("Ch a Vista: ")},
        {QStringLiteral("Ch a Prazo"), QStringLiteral("Ch a Prazo: ")},
        {QStringLiteral("Cartão"), QStringLiteral("Cartao: ")},
        {QStringLiteral("Vend Prazo"), QStringLiteral("Vend Prazo: ")},
        {QStringLiteral("Credito"), QStringLiteral("Credito: ")}};
    bool prazo = false;
    for (const TPagamentoReimpressao& pg : p.pagamentos)
        for (const auto& [extenso, rotulo] : rotulos)
            if (pg.extenso == extenso) {
                l << rotulo + v00(pg.valor);
                if (extenso == QLatin1String("Vend Prazo")) prazo = true;
            }
    if (prazo)
        for (const TParcelaReimpressao& pc : p.parcelas)
            l << QStringLiteral("  Parcela ") + pc.numero + QStringLiteral(": R$ ") + v00(pc.valor) +
                     QStringLiteral(" Venc: ") + dataBr(pc.vencimento);
    l << QStringLiteral("OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA");
    return l;
}

QString textoComponenteReimpressao(const QStringList& linhas, const QString& cabecalho, const QDate& hoje) {
    QString t = cabecalho + QLatin1Char('\n');
    t += QStringLiteral("<n><ce>REIMPRESSAO DE PEDIDO  ") + dataBr(hoje) + QStringLiteral("</n></ce>\n");
    // The order's texts (customer, address, notes, seller, items) go as
    // written, never read as the component's tags.
    for (qsizetype i = 4; i < linhas.size(); ++i)
        t += vendor::textoLiteral(linhas.at(i), vendor::TLinguagemTags::Componente) + QLatin1Char('\n');
    t += QStringLiteral("\n\n\n\n</corte_parcial></zera>");
    return t;
}

QStringList linhasArquivoReimpressao(const QStringList& linhas) {
    QStringList r = linhas;
    for (int i = 0; i < 5; ++i) r << QStringLiteral(" ");
    r << QStringLiteral("\x1bm");
    return r;
}

void imprimirCopiaReimpressao(TImpressaoComprovantes& imp, const QStringList& linhas, const QDate& hoje) {
    if (imp.modelo() != QLatin1String("ELGINI9")) {
        imp.imprimirArquivoTexto(linhasArquivoReimpressao(linhas).join(QStringLiteral("\r\n")));
        return;
    }
    const QString texto = textoComponenteReimpressao(linhas, imp.montarCabecalhoComprovante(), hoje);
    imp.abrirPorta(true);
    try {
        imp.imprimirComponente(texto);
    } catch (...) {
        imp.fecharPorta();
        throw;
    }
    imp.fecharPorta();
}

// --- the A4 report -----------------------------------------------------------------------

bool prepararRelatorioReimpressao(TfrmRelPedidos& r, db::Conexao& conexao, const QString& numero, int codigoCliente,
                                  const TOpcoesRelReimpressao& opcoes, const QDate& hoje) {
    if (opcoes.semDescontoPercentual) {
        r.mostrar(QStringLiteral("QrlDescPorc"), false);
        r.mostrar(QStringLiteral("RLLabel25"), false);
    }
    if (opcoes.observacoesDeTroca) {
        r.definirAlturaPagina(297);
        r.banda(QStringLiteral("RLBand3")).altura = 360;
        r.mostrar(QStringLiteral("RLMemoOBSBrexu"), true);
        r.mostrar(QStringLiteral("RLObsBrexu"), true);
        r.legenda(QStringLiteral("RLObsBrexu"), QStringLiteral("ATENÇÃO:"));
        r.legenda(QStringLiteral("RLMemoOBSBrexu"),
                  QStringLiteral("* FRESA, CHIP, TRANSPONDER, FERR ABERTURA NÃO POSSUEM GARANTIA.\n"
                                 "* Para troca apresentar o pedido de compra no prazo máximo de 8 dias.\n"
                                 "* Não trocamos CHIP, FRESA, TRANSPONDER e CARIMBO.\n"
                                 "* Não trocamos mercadoria em promoção."));
    } else {
        r.definirAlturaPagina(opcoes.meiaFolha ? 140 : 297);
    }
    r.legenda(QStringLiteral("QrlnrOrcamento"), numero);
    r.mostrar(QStringLiteral("QrlReimpressao"), true);
    r.legenda(QStringLiteral("QrlReimpressao"), QStringLiteral("Reimpressão: ") + dataBr(hoje));
    r.QrMdRel.titulo = QStringLiteral("Pedido ") + numero;

    // The launch printed: the customer's of the number that is the order (the
    // sale when there is one); every read below takes it alone.
    const QString statusDoPedido = statusDoPedidoImpresso(conexao, numero, codigoCliente);
    if (!r.abrirDados(numero, codigoCliente, statusDoPedido, 1, opcoes.ordem)) return false;

    // The customer, status and note of the launch: the customer asked for
    // (the items above are that customer's; the same number under another
    // customer is another order), or without one the first row's.
    int c = codigoCliente;
    QString status;
    {
        db::Query q(conexao);
        q.setSQL(QStringLiteral(
            "Select L.cdPessoa, L.dsObs, L.dsStatus ") + deItensDoPedidoComProduto() + QStringLiteral("Where "
            "I.dsLancamento = :dsLancamento and ") + lancamentoDoPedido(QStringLiteral("L"), QStringLiteral("STATUS")) +
                 QStringLiteral(" and ") + linhaNaoCancelada(QStringLiteral("I")) + QStringLiteral(" ") +
                 (codigoCliente > 0 ? QStringLiteral("and L.cdPessoa = :cdPessoa ") : QString()) +
                 QStringLiteral("ORDER BY I.cdIteLcto"));
        q.param(QStringLiteral("dsLancamento"), numero);
        q.param(QStringLiteral("STATUS"), codigoParaComparar(statusDoPedido));
        if (codigoCliente > 0) q.param(QStringLiteral("cdPessoa"), codigoCliente);
        q.open();
        if (!q.eof()) {
            c = q.campo(QStringLiteral("cdPessoa")).asInteger();
            status = q.campo(QStringLiteral("dsStatus")).asString().trimmed();
            r.legenda(QStringLiteral("QrlObservacao"), q.campo(QStringLiteral("dsObs")).asString().trimmed());
        }
    }
    r.legenda(QStringLiteral("QRLblTitulo"), tituloRelPedidoPorStatus(status));

    {
        db::Query q(conexao);
        q.setSQL(QStringLiteral("Select P.nmPessoa From Pessoa P {NOLOCK} Where P.cdPessoa = :cdPessoa"));
        q.param(QStringLiteral("cdPessoa"), c);
        q.open();
        auto t = [&q](const char* campo) {
            return q.eof() ? QString() : q.campo(QString::fromLatin1(campo)).asString().trimmed();
        };
        r.legenda(QStringLiteral("QrlCliente"), QString::number(c) + QStringLiteral(" - ") + t("nmPessoa"));
        const TEnderecoImpresso e = lerEnderecoImpresso(conexao, c);
        r.legenda(QStringLiteral("QrlEndereco"), QStringLiteral("Endereço: ") + e.logradouro);
        r.legenda(QStringLiteral("QrlComplemento"), QStringLiteral("Complemento: ") + e.complemento);
        r.legenda(QStringLiteral("QrlCep"), QStringLiteral("Cep...: ") + e.cep);
        r.legenda(QStringLiteral("QrlCidade"), QStringLiteral("Cidade..: ") + e.cidade);
        r.legenda(QStringLiteral("QrlBairro"), QStringLiteral("Bairro: ") + e.bairro);
    }
    // The customer code is bound, never written into the statement.
    r.legenda(QStringLiteral("QrlTelefone"), QStringLiteral("Telefone: ") + lerTelefoneImpresso(conexao, c));
    r.legenda(QStringLiteral("qrlTipoCobranca"),
              QStringLiteral("Cobrança: ") +
                  primeiroTexto(conexao,
                                QStringLiteral("Select T.dsDescricao From Tp_Cobranca T {NOLOCK} inner join Lancto L "
                                               "{NOLOCK} on T.cdCobranca = L.cdCobranca "
                                               "Where L.dsLancamento = :dsLancamento and L.cdPessoa = :cdPessoa and ") +
                                    lancamentoDoPedido(QStringLiteral("L"), QStringLiteral("STATUS")),
                                {{QStringLiteral("dsLancamento"), numero},
                                 {QStringLiteral("cdPessoa"), c},
                                 {QStringLiteral("STATUS"), codigoParaComparar(statusDoPedido)}},
                                QStringLiteral("dsDescricao")));
    {
        const TDocumentoImpresso d = lerDocumentoImpresso(conexao, c);
        r.legenda(QStringLiteral("QrlCPF"), QStringLiteral("CPF/CNPJ.: ") + d.documento);
        r.legenda(QStringLiteral("QrlRG"), QStringLiteral("RG/IE: ") + d.registro);
    }
    r.legenda(QStringLiteral("QrlVendedor"),
              QStringLiteral("Vendedor: ") +
                  primeiroTexto(conexao,
                                QStringLiteral("Select DISTINCT P.nmPessoa From Pessoa P {NOLOCK} INNER JOIN Lancto L "
                                               "{NOLOCK} ON P.cdPessoa = L.cdComissao WHERE L.dsLancamento = "
                                               ":N_Lancamento and L.cdPessoa = :cdPessoa and ") +
                                    lancamentoDoPedido(QStringLiteral("L"), QStringLiteral("STATUS")),
                                {{QStringLiteral("N_Lancamento"), numero},
                                 {QStringLiteral("cdPessoa"), c},
                                 {QStringLiteral("STATUS"), codigoParaComparar(statusDoPedido)}},
                                QStringLiteral("nmPessoa")));
    r.legenda(QStringLiteral("QrlCliente"),
              QString::number(c) + QStringLiteral(" - ") +
                  primeiroTexto(conexao,
                                QStringLiteral("Select DISTINCT nmPessoa From Pessoa {NOLOCK} Where cdPessoa = :cdPessoa"),
                                {{QStringLiteral("cdPessoa"), c}}, QStringLiteral("nmPessoa")));

    Currency cheque;
    bool temCheque = false;
    // The tender names with accents are UTF-8 literals: a Latin-1 view of
    // them would never equal the text read from the row.
    for (const TPagamentoReimpressao& pg : lerPagamentos(conexao, numero, c, statusDoPedido)) {
        if (pg.extenso == QLatin1String("Dinheiro")) r.legenda(QStringLiteral("QrlDinheiro"), v00(pg.valor));
        else if (pg.extenso == QStringLiteral("Depóst Bancário")) r.legenda(QStringLiteral("qrlTransf"), v00(pg.valor));
        else if (pg.extenso == QStringLiteral("Cartão")) r.legenda(QStringLiteral("QrlCartao"), v00(pg.valor));
        else if (pg.extenso == QLatin1String("Credito")) r.legenda(QStringLiteral("qrlCredito"), v00(pg.valor));
        else if (pg.extenso == QLatin1String("Ch a Vista") || pg.extenso == QLatin1String("Ch a Prazo")) {
            cheque = cheque + pg.valor;
            temCheque = true;
        }
    }
    if (temCheque) r.legenda(QStringLiteral("QrlChequeV"), v00(cheque));

    const QList<TParcelaReimpressao> parcelas = lerParcelasRelatorioPedido(conexao, numero, c, statusDoPedido);
    for (int i = 0; i < 6 && i < parcelas.size(); ++i) {
        r.legenda(QStringLiteral("QrLblDocumento%1").arg(i + 1), parcelas.at(i).numero);
        r.legenda(QStringLiteral("QrLblVencto%1").arg(i + 1), dataBr(parcelas.at(i).vencimento));
        r.legenda(QStringLiteral("QrLblValor%1").arg(i + 1), v00(parcelas.at(i).valor));
    }
    return true;
}
