/*
 * Prints a stored launch as an order slip: it builds the layout, loads the launch's items and
 * works out the totals. The constructor creates the bands and fills in the company's name and
 * address; abrirDados then copies the query's rows into QrMdRel.dados. Handlers attached in montar
 * run while the page is printed: they round quantities and prices, compute each line's value and
 * write the totals, all from that loaded data, so abrirDados has to come before the report is
 * generated. The free functions fetch the person's printed details and return empty values when no
 * row exists.
 */
#include "printing/RelPedidos.h"
#include "core/ComparacaoCodigos.h"

#include "core/DAOEndereco.h"
#include "core/DAOTelefone.h"
#include "core/Funcoes.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/db/LinhaConfiguracao.h"

#include <algorithm>
#include <cmath>

namespace {

QString v00(Currency c) { return decimal::formatarMoeda(c); }

rel::Fonte fonte(double pontos, bool negrito = false) {
    rel::Fonte f;
    f.pontos = pontos;
    f.negrito = negrito;
    return f;
}

// The columns of the report's data, as our query and the procedure name them.
const QStringList COLUNAS{QStringLiteral("cdProduto"),   QStringLiteral("cdFabricante"),
                          QStringLiteral("dsReferencia"), QStringLiteral("nmProduto"),
                          QStringLiteral("dsUnidade"),    QStringLiteral("NrQtd"),
                          QStringLiteral("vlUnitario_Bruto"), QStringLiteral("vlUnitario"),
                          QStringLiteral("dsServico"),    QStringLiteral("vlValor"),
                          QStringLiteral("vlDesconto"),   QStringLiteral("vlAcrescimo")};
// Of these, abrirDados stores NrQtd as a double and the rest as Currency; columns of COLUNAS that
// are not listed here become trimmed text.
const QStringList COLUNAS_NUMERICAS{QStringLiteral("NrQtd"), QStringLiteral("vlUnitario_Bruto"),
                                    QStringLiteral("vlUnitario"), QStringLiteral("vlValor"),
                                    QStringLiteral("vlDesconto"), QStringLiteral("vlAcrescimo")};

}  // namespace

// --- rules -----------------------------------------------------------------------------

QString aplicarCasasDecimais(const QString& texto, int casas) {
    // The text as the field shows it ("1.234,565", "2,5"), rounded on its
    // written digits: the double nearest to 1,005 lies below the half.
    const std::optional<QString> escrito = decimal::semMarcasBrasileiras(texto);
    // A text that cannot be read as a number gives an empty string, so the field prints blank
    // instead of showing an unrounded value.
    if (!escrito) return {};
    return decimal::arredondarTexto(*escrito, casas).value_or(QString());
}

// Turns the launch's three stored amounts into the texts of the summary. Example: value 100,
// discount 10 and surcharge 4 become a net discount of 6, a total of 94 and a percentage of 6. The
// percentage belongs to discounts alone; a surcharge leaves it at "0,00".
TTotaisRelPedido calcularTotaisRelPedido(Currency vlValor, Currency vlDesconto, Currency vlAcrescimo) {
    // The launch's total is its value plus its surcharge less its discount,
    // as its instalments and every other report of it (the duplicatas'
    // invoice) tell. This program's sale never stores the two together;
    // another program's launch may: the page then shows what they come to,
    // a net discount as the discount, a net surcharge as the surcharge,
    // nothing when they cancel out, so that subtotal and the figure beside
    // it make the total.
    if (vlDesconto != Currency() && vlAcrescimo != Currency()) {
        // Positive means a net discount, negative a net surcharge. The surcharge is stored with
        // its sign turned, so it is a positive amount again; a result of zero clears both.
        const Currency liquido = vlDesconto - vlAcrescimo;
        vlDesconto = liquido > Currency() ? liquido : Currency();
        vlAcrescimo = liquido < Currency() ? -liquido : Currency();
    }
    // From here at most one of the two amounts is not zero, so exactly one of the three blocks
    // below sets the texts.
    TTotaisRelPedido t;
    const QString zero = QStringLiteral("0,00");
    if (vlAcrescimo != Currency()) {
        t.descontoPorcento = zero;
        t.acrescimoDesconto = v00(vlAcrescimo);
        t.total = v00(vlValor + vlAcrescimo);
    }
    if (vlDesconto != Currency()) {
        t.descontoPorcento = zero;
        t.acrescimoDesconto = v00(vlDesconto);
        t.total = v00(vlValor - vlDesconto);
    }
    if (vlAcrescimo == Currency() && vlDesconto == Currency()) {
        t.descontoPorcento = zero;
        t.acrescimoDesconto = zero;
        t.total = v00(vlValor);
    }
    // The percentage divides by vlValor, so a launch worth zero keeps the "0,00" set above.
    if (vlDesconto != Currency() && vlValor != Currency()) {
        // (1 - the total as shown / vlValor) x 100, exact, to the cent.
        const Currency mostrado = (vlValor - vlDesconto).arredondada(2);
        // The percentage comes from the rounded total, so it agrees with the figures on the page.
        // Example: value 30 and discount 10 show a total of 20, and (30 - 20) x 100 / 30 gives
        // 33.33. Working in Currency avoids the error of a division in doubles.
        t.descontoPorcento =
            Currency::proporcaoArredondada(vlValor - mostrado, Currency::deBruto(100 * Currency::ESCALA), vlValor, 2)
                .formatar(2);
    }
    return t;
}

// Takes only the first address in the order TDAOEndereco defines, so which address gets printed is
// decided there. A person without an address gets a structure with empty fields, not an error.
TEnderecoImpresso lerEnderecoImpresso(db::Conexao& conexao, int cdPessoa) {
    TEnderecoImpresso e;
    db::Query q(conexao);
    q.setSQL(QStringLiteral(
        "Select E.nmLogradouro, E.nrNumero, E.dsComplemento, E.dsBairro, E.dsCidade, E.dsUF, E.dsCEP "
        "From Endereco E {NOLOCK} Where E.cdPessoa = :cdPessoa ORDER BY ") +
             TDAOEndereco::ordemEnderecoPrincipal(QStringLiteral("E")));
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.open();
    if (q.eof()) return e;
    auto t = [&q](const char* campo) { return q.campo(QString::fromLatin1(campo)).asString().trimmed(); };
    e.logradouro = t("nmLogradouro");
    e.numero = t("nrNumero");
    e.complemento = t("dsComplemento");
    e.bairro = t("dsBairro");
    e.cidade = t("dsCidade");
    e.uf = t("dsUF");
    e.cep = t("dsCEP");
    return e;
}

// Builds a SQL condition, not a value: `pessoa` is the alias of the Pessoa table in the caller's
// statement and is inserted as it is. COALESCE turns a NULL mark into '', so the condition is
// false rather than unknown and the person counts as a natural one. pessoaJuridica is the same
// test for a value already read.
QString empresaPelaMarca(const QString& pessoa) {
    return QStringLiteral("COALESCE(UPPER(RTRIM(%1.Existir)), '') = 'J'").arg(pessoa);
}

// A company prints its nmRazao. NULLIF makes a blank one NULL, so COALESCE moves on to nmPessoa.
// The same happens when the P_Juridica row does not exist, provided the caller outer-joins that
// table; an inner join would lose the person altogether.
QString nomeImpressoDaPessoa(const QString& pessoa, const QString& juridica) {
    return QStringLiteral("case when %1 then COALESCE(NULLIF(RTRIM(%2.nmRazao), ''), %3.nmPessoa) else %3.nmPessoa end")
        .arg(empresaPelaMarca(pessoa), juridica, pessoa);
}

// Returns an empty string when the person does not exist.
QString lerNomeImpresso(db::Conexao& conexao, int cdPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select ") + nomeImpressoDaPessoa(QStringLiteral("P"), QStringLiteral("PJ")) +
             QStringLiteral(" as nome From Pessoa P {NOLOCK} "
                            "Left Join P_Juridica PJ {NOLOCK} ON P.cdPessoa = PJ.cdPessoa "
                            "Where P.cdPessoa = :codigo"));
    q.param(QStringLiteral("codigo"), cdPessoa);
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("nome")).asString().trimmed();
}

bool pessoaJuridica(const QString& existir) { return existir.trimmed().toUpper() == QLatin1String("J"); }

// Looks in both P_Fisica and P_Juridica and sorts the table that fits the person's mark first.
// Example: a person marked 'J' with a row in each gets Ordem 1 for P_Fisica and 0 for P_Juridica,
// so the CGC is printed. With a row only in the other table, that row is still used, because Ordem
// ranks the rows and does not filter them.
TDocumentoImpresso lerDocumentoImpresso(db::Conexao& conexao, int cdPessoa) {
    const QString empresa = empresaPelaMarca(QStringLiteral("P"));
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select case when ") + empresa +
             QStringLiteral(" then 1 else 0 end as Ordem, F.dsCPF as documento, F.dsIdentidade as registro "
                            "From P_Fisica F {NOLOCK} Inner Join Pessoa P {NOLOCK} ON P.cdPessoa = F.cdPessoa "
                            "Where F.cdPessoa = :cdPessoaF "
                            "union all Select case when ") +
             empresa +
             QStringLiteral(" then 0 else 1 end as Ordem, J.CGC as documento, J.dsInscricaoEstadual as registro "
                            "From P_Juridica J {NOLOCK} Inner Join Pessoa P {NOLOCK} ON P.cdPessoa = J.cdPessoa "
                            "Where J.cdPessoa = :cdPessoaJ ORDER BY Ordem"));
    // Each half of the union has its own parameter name, so the same code is bound twice.
    q.param(QStringLiteral("cdPessoaF"), cdPessoa);
    q.param(QStringLiteral("cdPessoaJ"), cdPessoa);
    q.open();
    TDocumentoImpresso d;
    if (q.eof()) return d;
    d.documento = q.campo(QStringLiteral("documento")).asString().trimmed();
    d.registro = q.campo(QStringLiteral("registro")).asString().trimmed();
    return d;
}

// The text is returned as stored, without the trimming the neighbouring functions do. An empty
// result stands for no Cliente row as well as for a row without text.
QString lerObservacaoImpressa(db::Conexao& conexao, int cdPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select C.dsPreVenda From Cliente C {NOLOCK} Where C.cdPessoa = :CDPESSOA"));
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.open();
    return q.eof() ? QString() : q.campo(0).asString();
}

// The first row in TDaoTelefone's order is the one printed; the others are ignored.
QString lerTelefoneImpresso(db::Conexao& conexao, int cdPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select T.nmTelefone From Telefone T {NOLOCK} Where T.cdPessoa = :cdPessoa ORDER BY ") +
             TDaoTelefone::ordemTelefonePrincipal(QStringLiteral("T")));
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("nmTelefone")).asString().trimmed();
}

// A status outside the table gets the same title as "F".
QString tituloRelPedidoPorStatus(const QString& status) {
    static const QList<std::pair<QString, QString>> titulos{
        {QStringLiteral("F"), QStringLiteral("Pedido")},        {QStringLiteral("I"), QStringLiteral("Conserto")},
        {QStringLiteral("H"), QStringLiteral("Outras Saídas")}, {QStringLiteral("J"), QStringLiteral("Demonstração")},
        {QStringLiteral("R"), QStringLiteral("Doação")},        {QStringLiteral("L"), QStringLiteral("Transferência")},
        {QStringLiteral("M"), QStringLiteral("Devolução Fornecedor")}};
    // The status as the launch's row holds it: another program may write
    // 'i' or 'I ' for a repair.
    for (const auto& [s, titulo] : titulos)
        if (mesmoCodigo(status, s)) return titulo;
    return QStringLiteral("Pedido");
}

// Returns the statement that abrirDados runs. The two forms take different parameters: ORDEM
// exists only in the procedure call and STATUS only in the query, where the order is written into
// the text instead. A caller must bind the set that matches the engine. The query has to deliver
// the column names listed in COLUNAS, because the rows are picked up by name.
QString sqlImpPedidoPrevenda(db::Motor motor, int ordem) {
    if (motor == db::Motor::SQLServer)
        return QStringLiteral("EXEC QZT_Imp_Pedido_Prevenda;1 @DSLANCAMENTO = :DSLANCAMENTO, @CODIGO = :CODIGO, "
                              "@FLAG = :FLAG, @ordem = :ORDEM");
    // The item order of printed orders: 0 code, 1 name, 2 reference, 3 shelf
    // then name, 4 (and any other) as entered. An item without the column
    // (no product, a product no longer in the catalogue, a product without
    // that text) goes after the others on every engine (NULL sorts first on
    // some and last on others), as a launch's instalment without a number.
    const auto porColuna = [](const QString& coluna) -> QString {
        // Gives two sort keys and a trailing comma. For P.nmProduto the first key is 1 when the
        // name is NULL and 0 otherwise, the second is the name itself. The comma is needed because
        // another key always follows.
        return QStringLiteral("CASE WHEN ") + coluna + QStringLiteral(" IS NULL THEN 1 ELSE 0 END, ") + coluna +
               QStringLiteral(", ");
    };
    QString ordenacao;
    switch (ordem) {
    case 0: ordenacao = porColuna(QStringLiteral("I.cdProduto")); break;
    case 1: ordenacao = porColuna(QStringLiteral("P.nmProduto")); break;
    case 2: ordenacao = porColuna(QStringLiteral("P.dsReferencia")); break;
    case 3: ordenacao = porColuna(QStringLiteral("P.dsPrateleira")) + porColuna(QStringLiteral("P.nmProduto")); break;
    default: break;
    }
    // The item's own code closes the list in each case. It keeps items with equal names or shelves
    // in a fixed order, and it is the whole order when none of the cases 0 to 3 applied.
    ordenacao += QStringLiteral("I.cdIteLcto");
    // FLAG 1: the launch as stored, its items not cancelled. The launch is
    // the one of the number, the customer and the status asked for: the key
    // of a launch is all three, and the till numbers a sale past the launches
    // of its own customer and status only, so the customer's repair or
    // demonstration (another program's) may hold the sale's number. Every item is
    // the order's, as its total counts it, also one whose product row the
    // catalogue no longer has (the database keeps no link between them).
    return QStringLiteral(
               "SELECT I.cdProduto, P.cdFabricante, P.dsReferencia, P.nmProduto, P.dsUnidade, I.nrQtd AS NrQtd, "
               "COALESCE(I.vlUnitario_Bruto, I.vlUnitario) AS vlUnitario_Bruto, I.vlUnitario, I.dsServico, "
               "L.vlValor, L.vlDesconto, L.vlAcrescimo "
               "FROM Lancto L {NOLOCK} "
               "INNER JOIN IteLcto I {NOLOCK} ON I.dsLancamento = L.dsLancamento AND I.cdPessoa = L.cdPessoa "
               "AND I.dsStatus = L.dsStatus "
               "LEFT JOIN Produto P {NOLOCK} ON P.cdProduto = I.cdProduto "
               "WHERE L.dsLancamento = :DSLANCAMENTO AND L.cdPessoa = :CODIGO AND :FLAG = 1 "
               "AND ") + codigoIgualAoParametroSql(QStringLiteral("L.dsStatus"), QStringLiteral("STATUS")) +
           QStringLiteral(" AND ") + statusSql(QStringLiteral("L.dsStatus"), {"F", "H", "I", "J", "R", "L", "M"}) + QStringLiteral(" "
               "AND ") + linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" AND ") +
           linhaNaoCancelada(QStringLiteral("I")) + QStringLiteral(" ORDER BY ") + ordenacao;
}

QString statusDoPedidoImpresso(db::Conexao& conexao, const QString& numero, int cdPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select UPPER(RTRIM(L.dsStatus)) as status From Lancto L {NOLOCK} "
                            "Where L.dsLancamento = :DSLANCAMENTO and L.cdPessoa = :CODIGO and ") +
             statusSql(QStringLiteral("L.dsStatus"), {"F", "H", "I", "J", "R", "L", "M"}) + QStringLiteral(" and ") +
             linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" ORDER BY case when ") +
             statusSql(QStringLiteral("L.dsStatus"), {"F"}) +
             QStringLiteral(" then 0 else 1 end, UPPER(RTRIM(L.dsStatus))"));
    // Cut to 10 characters just as in abrirDados, so that both look for the same launch number.
    q.param(QStringLiteral("DSLANCAMENTO"), numero.left(10));
    q.param(QStringLiteral("CODIGO"), cdPessoa);
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("status")).asString().trimmed();
}

// --- the report ------------------------------------------------------------------------

TfrmRelPedidos::TfrmRelPedidos(db::Conexao& conexao) : conexao_(conexao) {
    QrMdRel.titulo = QStringLiteral("Pedido");
    QrMdRel.papelMm = {210, 140};
    // The labels have to exist before the configuration is written into them by name.
    montar();
    db::Query q(conexao_);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("dsMenPromocional,nmEmpresa,dsEndereco,"
                                                "dsCgc,dsInscricao,dsCidade")));
    q.open();
    // Without a configuration row the company label keeps its initial text and the line under it
    // stays blank. That line, QRLblPrograma, carries the company's address here.
    if (!q.eof()) {
        legenda(QStringLiteral("QRLblEmpresa"), q.campo(QStringLiteral("nmEmpresa")).asString());
        legenda(QStringLiteral("QRLblPrograma"), q.campo(QStringLiteral("dsEndereco")).asString());
    }
}

// Creates the three bands and their controls; it is run once, by the constructor. Control names
// are the keys by which texts are filled in later, so renaming one means changing its users too.
// The handlers set here capture `this`, so the object must stay at the same address for as long as
// the report can be printed.
void TfrmRelPedidos::montar() {
    using rel::Alinhamento;
    const rel::Fonte normal = fonte(8);
    auto rotulo = [&](rel::Banda& b, const char* nome, QRectF r, const QString& texto, rel::Fonte f = {},
                      Alinhamento a = Alinhamento::Esquerda) -> rel::Controle& {
        rel::Controle& c = b.rotulo(QString::fromLatin1(nome), r, texto);
        // A plain 10-point font is taken to mean that no font was given and is replaced by the
        // 8-point one. Bold 10 points passes unchanged, as for "Total R$", but plain 10 points
        // cannot be asked for through this helper.
        c.fonte = f.pontos == 10 && !f.negrito ? normal : f;
        c.alinhamento = a;
        return c;
    };

    // Title band: company, title, page, bar code, customer, column heads.
    rel::Banda& b1 = QrMdRel.adicionarBanda(rel::TipoBanda::CabecalhoPagina, 147, QStringLiteral("RLBand1"));
    b1.bordaInferior = true;
    rotulo(b1, "QRLblEmpresa", {0, 0, 430, 20}, QStringLiteral("Nome da Empresa"), fonte(14, true));
    rotulo(b1, "QRLblPrograma", {0, 24, 430, 14}, QString());
    rotulo(b1, "QRLblTitulo", {440, 0, 150, 20}, QStringLiteral("Pedido"), fonte(14, true));
    rotulo(b1, "QRLblPagina", {610, 2, 45, 14}, QStringLiteral("Página:"));
    b1.sistema(QStringLiteral("RLSystemInfo2"), {655, 2, 60, 14}, rel::InfoSistema::NumeroPagina).fonte = normal;
    b1.codigoBarras(QStringLiteral("RLBarcode"), {440, 24, 160, 30}, rel::Simbologia::Code128B,
                    QStringLiteral("000000"));
    rotulo(b1, "RLLabel7", {606, 24, 56, 14}, QStringLiteral("Orçamento:"));
    rotulo(b1, "QrlnrOrcamento", {672, 24, 46, 14}, QStringLiteral("000000"), fonte(8, true));
    // The bar code carries the number the label prints.
    controle(QStringLiteral("RLBarcode")).antesDeImprimir = [this](QString& texto, bool&) {
        // Read at the moment of printing, so a number written into the label after montar still
        // reaches the bar code.
        texto = controle(QStringLiteral("QrlnrOrcamento")).texto;
    };
    rotulo(b1, "QRLabel3", {0, 58, 62, 14}, QStringLiteral("Cliente.....:"));
    rotulo(b1, "QrlCliente", {62, 58, 320, 14}, QString(), fonte(8, true));
    // Created hidden: setting its text is not enough to print it, visivel must be switched on too.
    // The same holds for qrlOperador and QrlReimpressao below.
    rotulo(b1, "QrlApelido", {390, 58, 150, 14}, QStringLiteral("Apelido:")).visivel = false;
    rotulo(b1, "RLLabel16", {556, 58, 45, 14}, QStringLiteral("Emissão:"));
    b1.sistema(QStringLiteral("RLSystemInfo1"), {606, 58, 56, 14}, rel::InfoSistema::DataImpressao).fonte = normal;
    rotulo(b1, "rLhORA", {668, 58, 50, 14}, QString());
    rotulo(b1, "QrlEndereco", {0, 73, 380, 14}, QStringLiteral("Endereço:"));
    rotulo(b1, "QrlComplemento", {390, 73, 180, 14}, QStringLiteral("Complemento:"));
    rotulo(b1, "QrlTelefone", {580, 73, 138, 14}, QStringLiteral("Telefone:"));
    rotulo(b1, "QrlBairro", {0, 88, 200, 14}, QStringLiteral("Bairro:"));
    rotulo(b1, "QrlCidade", {210, 88, 200, 14}, QStringLiteral("Cidade:"));
    rotulo(b1, "QrlCep", {420, 88, 120, 14}, QStringLiteral("Cep....:"));
    rotulo(b1, "QrlCPF", {0, 103, 200, 14}, QStringLiteral("CPF/CGC..:"));
    rotulo(b1, "QrlRG", {210, 103, 200, 14}, QStringLiteral("RG/Insc:"));
    rotulo(b1, "qrlTipoCobranca", {420, 103, 298, 14}, QStringLiteral("Cobrança:"));
    rotulo(b1, "QrlVendedor", {0, 117, 300, 14}, QString());
    rotulo(b1, "qrlOperador", {310, 117, 200, 14}, QString()).visivel = false;
    rotulo(b1, "QrlReimpressao", {600, 117, 118, 14}, QStringLiteral("Reimpressao"), fonte(8, true)).visivel = false;
    b1.linha(QStringLiteral("RLDraw1"), {0, 130, 718, 1});
    rotulo(b1, "RLLabel1", {0, 132, 38, 14}, QStringLiteral("Código"));
    rotulo(b1, "RLLabel2", {42, 132, 80, 14}, QStringLiteral("Código Barras"));
    rotulo(b1, "RLLabel3", {126, 132, 60, 14}, QStringLiteral("Referência"));
    rotulo(b1, "RLLabel4", {190, 132, 274, 14}, QStringLiteral("Descrição"));
    rotulo(b1, "RLLabel5", {468, 132, 20, 14}, QStringLiteral("Und"));
    rotulo(b1, "RLLabel6", {490, 132, 50, 14}, QStringLiteral("Quantd"), {}, Alinhamento::Direita);
    rotulo(b1, "RLLabel8", {544, 132, 56, 14}, QStringLiteral("Preço Bruto"), {}, Alinhamento::Direita);
    rotulo(b1, "RLLabel9", {604, 132, 52, 14}, QStringLiteral("Preço Líq"), {}, Alinhamento::Direita);
    rotulo(b1, "RLLabel10", {660, 132, 58, 14}, QStringLiteral("Total Líq"), {}, Alinhamento::Direita);

    // Detail band: one line per item.
    rel::Banda& b2 = QrMdRel.adicionarBanda(rel::TipoBanda::Detalhe, 17, QStringLiteral("RLBand2"));
    // fonteDados is a column of the report's data, or an expression over its columns, so the names
    // have to match those in COLUNAS.
    auto campo = [&](const char* nome, QRectF r, const char* fonteDados, Alinhamento a = Alinhamento::Esquerda) -> rel::Controle& {
        rel::Controle& c = b2.campo(QString::fromLatin1(nome), r, QString::fromLatin1(fonteDados));
        c.fonte = normal;
        c.alinhamento = a;
        return c;
    };
    campo("QreCodigo", {0, 1, 38, 14}, "cdProduto");
    campo("QRExpr1", {42, 1, 80, 14}, "cdFabricante").ajustar = false;
    campo("QRExpr2", {126, 1, 60, 14}, "dsReferencia").ajustar = false;
    campo("QreDescricao", {190, 1, 274, 14}, "nmProduto").ajustar = false;
    campo("QreUnidade", {468, 1, 20, 14}, "dsUnidade").ajustar = false;
    // Makes a handler that rounds the field's text to the price's or the quantity's decimals. The
    // handler reads vCasasPreco and vCasasQtd through `this` when the field prints, so they can be
    // changed after the layout is built.
    auto casas = [this](bool preco) {
        return [this, preco](QString& texto, bool&) { texto = aplicarCasasDecimais(texto, preco ? vCasasPreco : vCasasQtd); };
    };
    campo("QreQtd", {490, 1, 50, 14}, "NrQtd", Alinhamento::Direita).antesDeImprimir = casas(false);
    campo("RLDBResult1", {544, 1, 56, 14}, "vlUnitario_Bruto", Alinhamento::Direita).antesDeImprimir = casas(true);
    campo("QrePreco", {604, 1, 52, 14}, "vlUnitario", Alinhamento::Direita).antesDeImprimir = casas(true);
    // A line's value is the sale's own (quantity x net price, exact, once to the
    // cent), so the lines add up to the subtotal; it shows the price's decimals,
    // and never fewer than the cent's two (rounding the cent again to a mask of
    // 0 or 1 decimals would print 0,1 for 0,05).
    campo("QreTotal", {660, 1, 58, 14}, "NrQtd*vlUnitario", Alinhamento::Direita).antesDeImprimir =
        [this](QString& texto, bool&) {
            // The value is worked out again from the row's stored cells instead of from the
            // field's text, which is already a formatted product.
            const QVariant quantidade = QrMdRel.valor(QStringLiteral("NrQtd"));
            const QVariant preco = QrMdRel.valor(QStringLiteral("vlUnitario"));
            // With no quantity or no price there is nothing to multiply, so the field's own text
            // is rounded like a price.
            if (quantidade.isNull() || preco.isNull()) {
                texto = aplicarCasasDecimais(texto, vCasasPreco);
                return;
            }
            const Currency valor = decimal::valorDaLinha(quantidade.toDouble(), preco.value<Currency>());
            // The rounding works on written digits, so the amount is passed as text. The decimals
            // are vCasasPreco but at least 2: settings of 0 or 1 give 2, a setting of 3 gives 3.
            texto = decimal::arredondarTexto(valor.paraTextoSql(), std::max(vCasasPreco, 2)).value_or(QString());
        };

    // Summary: totals, payments, instalments, notes, signature.
    rel::Banda& b3 = QrMdRel.adicionarBanda(rel::TipoBanda::Sumario, 228, QStringLiteral("RLBand3"));
    b3.bordaSuperior = true;
    // Runs just before the summary prints and overwrites whatever the three labels held, so
    // setting their text beforehand has no effect. The launch's amounts are repeated on each item
    // row of the query, which is why they can be read here as ordinary columns. An amount that is
    // NULL in the database arrives as an empty QVariant and converts to zero.
    b3.antesDeImprimir = [this](rel::Banda&, bool&) {
        auto moeda = [this](const char* campo) {
            return QrMdRel.valor(QString::fromLatin1(campo)).value<Currency>();
        };
        const TTotaisRelPedido t = calcularTotaisRelPedido(moeda("vlValor"), moeda("vlDesconto"), moeda("vlAcrescimo"));
        legenda(QStringLiteral("QrlDescPorc"), t.descontoPorcento);
        legenda(QStringLiteral("QrlAcreDesc"), t.acrescimoDesconto);
        legenda(QStringLiteral("QrlTotalG"), t.total);
    };
    rotulo(b3, "QrlSub", {0, 4, 60, 14}, QStringLiteral("Subtotal R$"));
    rel::Controle& sub = b3.campo(QStringLiteral("QreSubTotal"), {60, 4, 70, 14}, QStringLiteral("vlValor"),
                                  QStringLiteral("#,##0.00"));
    sub.fonte = normal;
    sub.alinhamento = Alinhamento::Direita;
    rotulo(b3, "RLLabel25", {140, 4, 60, 14}, QStringLiteral("Desconto %"));
    rotulo(b3, "QrlDescPorc", {200, 4, 45, 14}, QStringLiteral("0,00"), {}, Alinhamento::Direita);
    rotulo(b3, "QRLD", {255, 4, 65, 14}, QStringLiteral("Desconto R$"));
    rotulo(b3, "QrlAcreDesc", {320, 4, 70, 14}, QStringLiteral("0,00"), {}, Alinhamento::Direita);
    rotulo(b3, "RLLabel27", {400, 4, 35, 14}, QStringLiteral("Itens:"));
    // Adds up quantities and does not count lines: two lines of 2 and 3.5 give 5.50.
    rel::Controle& itens = b3.campo(QStringLiteral("QRLItens"), {435, 4, 60, 14}, QStringLiteral("Sum(NrQtd)"),
                                    QStringLiteral("0.00"));
    itens.fonte = normal;
    itens.alinhamento = Alinhamento::Direita;
    rotulo(b3, "QRL2", {530, 2, 60, 16}, QStringLiteral("Total R$"), fonte(10, true));
    rotulo(b3, "QrlTotalG", {590, 2, 128, 16}, QStringLiteral("0,00"), fonte(10, true), Alinhamento::Direita);

    // Each entry holds a caption, the name of its amount label, and the rectangles of both. The
    // amounts start at "0,00" and are filled in by name, so a payment form that was not used
    // prints as zero.
    const struct {
        const char* rotulo;
        const char* nome;
        QRectF r;
        QRectF v;
    } pagamentos[] = {
        {"Dinheiro:  R$", "QrlDinheiro", {0, 22, 80, 14}, {80, 22, 60, 14}},
        {"Depósito Bancário: R$", "qrlTransf", {160, 22, 110, 14}, {270, 22, 60, 14}},
        {"Cartão.:  R$", "QrlCartao", {350, 22, 70, 14}, {420, 22, 60, 14}},
        {"Crédito.:  R$", "qrlCredito", {500, 22, 70, 14}, {570, 22, 60, 14}},
        {"Cheque pré.......:  R$", "QrlChequeP", {0, 36, 110, 14}, {110, 36, 60, 14}},
        {"Cheque:  R$", "QrlChequeV", {190, 36, 70, 14}, {260, 36, 60, 14}},
        {"Troco:  R$", "QrlTroco", {350, 36, 70, 14}, {420, 36, 60, 14}},
    };
    // Increased before use, so the seven captions are named RLLabel12 to RLLabel18. A new entry
    // would take RLLabel19, and names must stay distinct because controls are looked up by them.
    int n = 11;
    for (const auto& p : pagamentos) {
        // The pointer from constData() lives only until the end of this statement. That is enough,
        // because rotulo copies the name into a QString at once.
        rotulo(b3, QStringLiteral("RLLabel%1").arg(++n).toLatin1().constData(), p.r, QString::fromUtf8(p.rotulo));
        rotulo(b3, p.nome, p.v, QStringLiteral("0,00"), {}, Alinhamento::Direita);
    }
    rotulo(b3, "RLItens", {500, 36, 40, 14}, QStringLiteral("Itens: ")).visivel = false;
    rotulo(b3, "RLQtdItens", {540, 36, 60, 14}, QStringLiteral("0")).visivel = false;
    rotulo(b3, "QrlChave", {0, 50, 500, 14}, QString());
    // Three column groups, 240 pixels apart, each 230 wide: they start at 0, 240 and 480, and the
    // last ends at 710, inside the 718 the rule above spans. The heading names count from 0, while
    // the cells below count from 1.
    for (int coluna = 0; coluna < 3; ++coluna) {
        const double x = coluna * 240;
        rotulo(b3, QStringLiteral("RLLblDoc%1").arg(coluna).toLatin1().constData(), {x, 64, 90, 13},
               QStringLiteral("Documento"), fonte(8, true));
        rotulo(b3, QStringLiteral("RLLblVenc%1").arg(coluna).toLatin1().constData(), {x + 90, 64, 75, 13},
               QStringLiteral("Vencimento"), fonte(8, true));
        rotulo(b3, QStringLiteral("RLLblVal%1").arg(coluna).toLatin1().constData(), {x + 165, 64, 65, 13},
               QStringLiteral("Valor R$"), fonte(8, true), Alinhamento::Direita);
    }
    // Six instalment cells in two rows, filled from left to right: cell 3 sits at x 480, y 77 and
    // cell 5 at x 240, y 90. They start empty, so cells without an instalment print nothing. The
    // layout has no place for a seventh.
    for (int i = 1; i <= 6; ++i) {
        const double x = ((i - 1) % 3) * 240;
        const double y = i <= 3 ? 77 : 90;
        rotulo(b3, QStringLiteral("QrLblDocumento%1").arg(i).toLatin1().constData(), {x, y, 90, 13}, QString());
        rotulo(b3, QStringLiteral("QrLblVencto%1").arg(i).toLatin1().constData(), {x + 90, y, 75, 13}, QString());
        rotulo(b3, QStringLiteral("QrLblValor%1").arg(i).toLatin1().constData(), {x + 165, y, 65, 13}, QString(), {},
               Alinhamento::Direita);
    }
    rotulo(b3, "RLLabel40", {0, 104, 60, 14}, QStringLiteral("Observação:"));
    rotulo(b3, "QrlObservacao", {66, 104, 652, 14}, QString()).ajustar = false;
    rotulo(b3, "RLLabel41", {0, 118, 60, 14}, QStringLiteral("Mensagem:"));
    rotulo(b3, "RLMensagem", {66, 118, 652, 14}, QString()).ajustar = false;
    rotulo(b3, "RLLabel42", {0, 134, 80, 14}, QStringLiteral("Ass. do Cliente:"));
    b3.linha(QStringLiteral("RLDraw2"), {80, 144, 330, 1});
    rotulo(b3, "RLLabel43", {0, 148, 718, 13},
           QStringLiteral(":  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :  Documento sem valor fiscal  :  "
                          ":  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :  :"),
           fonte(7), Alinhamento::Centro);
    // This caption and the memo under it start both empty and hidden, so each needs its text set
    // and visivel switched on before it appears.
    rotulo(b3, "RLObsBrexu", {0, 166, 120, 14}, QString(), fonte(9, true)).visivel = false;
    rel::Controle& memo = b3.memo(QStringLiteral("RLMemoOBSBrexu"), {0, 182, 544, 160}, QString());
    memo.fonte = normal;
    memo.visivel = false;
}

// Loads the launch's items into the report, replacing what was there, and tells whether there were
// any. Outside SQL Server `flag` must be 1: the query compares it with 1 in its WHERE clause, so
// any other value gives no rows. Also there `status` selects the launch, and `ordem` is already
// part of the statement's text.
bool TfrmRelPedidos::abrirDados(const QString& lancamento, int codigo, const QString& status, int flag, int ordem) {
    db::Query q(conexao_);
    q.setSQL(sqlImpPedidoPrevenda(conexao_.motor(), ordem));
    q.param(QStringLiteral("DSLANCAMENTO"), lancamento.left(10));
    q.param(QStringLiteral("CODIGO"), codigo);
    q.param(QStringLiteral("FLAG"), flag);
    // Binds only the parameter that the engine's statement contains, matching the two forms of
    // sqlImpPedidoPrevenda.
    if (conexao_.motor() == db::Motor::SQLServer) q.param(QStringLiteral("ORDEM"), ordem);
    else q.param(QStringLiteral("STATUS"), codigoParaComparar(status));
    q.open();
    rel::Dados d;
    d.campos = COLUNAS;
    for (; !q.eof(); q.next()) {
        QVariantList linha;
        // Cells are added in the order of COLUNAS, which is also d.campos, so position and name
        // stay in step. A column the result lacks still gets an empty cell; skipping it would
        // shift the following values under the wrong names.
        for (const QString& coluna : COLUNAS) {
            if (!q.temCampo(coluna)) {
                linha << QVariant();
                continue;
            }
            const db::Campo c = q.campo(coluna);
            if (c.isNull()) linha << QVariant();
            else if (coluna == QLatin1String("NrQtd")) linha << QVariant(c.asFloat());
            else if (COLUNAS_NUMERICAS.contains(coluna)) linha << QVariant::fromValue(c.asCurrency());
            else linha << QVariant(c.asString().trimmed());
        }
        d.linhas << linha;
    }
    q.close();
    // Assigned even when no row was found, so after a false result the report does not keep the
    // rows of an earlier launch.
    QrMdRel.dados = d;
    return !d.linhas.isEmpty();
}

// Makes the description column print dsServico instead of nmProduto. It applies to the whole
// report, not to single lines, and abrirDados does not undo it.
void TfrmRelPedidos::descricaoDoServico() { controle(QStringLiteral("QreDescricao")).campo = QStringLiteral("dsServico"); }

// Looks at the first item only: if that one has no dsServico the answer is false, even when a
// later item has one. NULL and blank count alike, as abrirDados trims texts and an empty cell
// converts to an empty string. Before any data is loaded the answer is false.
bool TfrmRelPedidos::temServicoNaPrimeiraLinha() const {
    const int i = QrMdRel.dados.indice(QStringLiteral("dsServico"));
    return i >= 0 && !QrMdRel.dados.linhas.isEmpty() && !QrMdRel.dados.linhas.first().value(i).toString().isEmpty();
}
