#include "sale/items/ConsultaProduto.h"

#include "core/FuncoesConsulta.h"
#include "core/TeclaEnter.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"

#include <array>

// --- roads and scale labels -------------------------------------------------------

bool isEtiquetaBalanca(const QString& codigo) {
    if (codigo.size() != 13 || !codigo.startsWith(QLatin1Char('2'))) return false;
    for (QChar c : codigo)
        if (c < u'0' || c > u'9') return false;
    return true;
}

double valorEtiquetaBalanca(const QString& codigo) {
    if (!isEtiquetaBalanca(codigo)) return 0;
    const int inteiros = codigo.mid(7, 2).toInt();
    const int milesimos = codigo.mid(9, 3).toInt();
    return inteiros + milesimos / 1000.0;
}

TRoteiroConsulta escolherRoteiroConsulta(const QString& codigo, const PerfilInstalacao& perfil) {
    const bool porReferencia = perfil.procurarProdutoPelaReferenciaInterna || perfil.codigoPelaReferencia;
    const qsizetype n = codigo.size();

    TRoteiroConsulta r;
    r.codigoProcura = codigo;
    if (n >= 7) {
        if (isEtiquetaBalanca(codigo) && !porReferencia && !perfil.semEtiquetaBalanca) {
            r.codigoProcura = codigo.left(7);
            r.modo = porCodigoBarras;
            r.etiquetaBalanca = true;
        } else if (!porReferencia || n == 13) {
            r.modo = porCodigoBarras;
        } else {
            r.modo = porReferenciaInterna;
        }
    } else {
        r.modo = porReferencia ? porReferenciaInterna : porCodigoProduto;
    }
    return r;
}

std::optional<double> quantidadeEtiquetaBalanca(const QString& codigo, int vTipoCodigoBalanca, Currency vlPreco) {
    if (!isEtiquetaBalanca(codigo)) return std::nullopt;
    const double valor = valorEtiquetaBalanca(codigo);
    if (vTipoCodigoBalanca != 1) return valor;  // weight label: kilograms
    // Price label: the value times 10 is the price of the piece.
    if (vlPreco <= Currency()) {
        NaoProcessaMsg();
        ui::aviso(QStringLiteral("O produto da etiqueta de preço está sem preço de venda: não é possível calcular "
                                 "a quantidade."));
        ProcessaMsg();
        return std::nullopt;
    }
    // The piece's price in cents (the label's value x 10) over the price in
    // ten-thousandths: a quotient of two whole amounts, rounded to
    // thousandths on the exact quotient (a half away from zero), not on the
    // double nearest it (1,2345 is stored as 1,23449999...).
    const std::int64_t centavos = codigo.mid(7, 2).toInt() * 1000 + codigo.mid(9, 3).toInt();
    const std::int64_t dividendo = centavos * 100 * 1000;
    const std::int64_t divisor = vlPreco.bruto();
    std::int64_t milesimos = dividendo / divisor;
    if ((dividendo % divisor) * 2 >= divisor) ++milesimos;
    return static_cast<double>(milesimos) / 1000.0;
}

// --- the look-up ------------------------------------------------------------------

QString sqlConsultaProduto(db::Motor motor, int modo) {
    if (motor == db::Motor::SQLServer)
        return QStringLiteral("EXEC QZT_Consultar_Produto_Emissor :CDPRODUTO, :TIPO, :DSTIPOITEM, :ATIVO");

    QString criterio;
    switch (modo) {
    case porCodigoBarras: criterio = QStringLiteral("P.cdFabricante = :CDPRODUTO"); break;
    case porReferenciaInterna:
        // The expressions of the indexes of the reference columns.
        criterio = QStringLiteral("(UPPER(RTRIM(P.dsReferencia)) = UPPER(:CDPRODUTO) "
                                  "OR UPPER(RTRIM(P.cdCodigoDic)) = UPPER(:CDPRODUTO))");
        break;
    default: criterio = QStringLiteral("P.cdProduto = :CDPRODUTO"); break;
    }
    // The item-type list ("00,01,04,09,") holds the product's type between
    // commas.
    return QStringLiteral("SELECT {TOP 1} P.cdProduto FROM Produto P {NOLOCK} WHERE ") + criterio +
           QStringLiteral(" AND UPPER(RTRIM(P.dsAtivo)) = UPPER(:ATIVO) "
                          "AND (',' {CONCAT} CAST(:DSTIPOITEM AS VARCHAR(60)) {CONCAT} ',') "
                          "LIKE ('%,' {CONCAT} RTRIM(P.dsTIPO_ITEM) {CONCAT} ',%') "
                          "ORDER BY P.cdProduto {LIMIT 1}");
}

namespace {

// A kit's components (viewMontagemProdutos) each with its product row and
// the composition's columns, for the kit `kit`; `tipos` and `ativo` name the
// parameters of the look-up by product code a component's row must pass
// ("encontrado"). Every piece is this file's own constant text: `kit` is the
// placeholder :CODIGO or the look-up's scalar query (its code bound as
// :CDPRODUTO), never a value.
QString componentesDoKitComLinha(db::Motor motor, const QString& kit, const QString& tipos, const QString& ativo,
                                 const QString& colunasAMais) {
    QString texto = sqlColunasLinhaProduto() +
                    QStringLiteral(", V.cdProdFormula, V.nrQtd, V.vlItemVarejo, V.vlItemAtacado, "
                                   "CASE WHEN UPPER(RTRIM(P.dsAtivo)) = UPPER(:%1) "
                                   "AND (',' {CONCAT} CAST(:%2 AS VARCHAR(60)) {CONCAT} ',') "
                                   "LIKE ('%,' {CONCAT} RTRIM(P.dsTIPO_ITEM) {CONCAT} ',%') THEN 1 ELSE 0 END "
                                   "AS encontrado")
                        .arg(ativo, tipos) +
                    colunasAMais + QLatin1Char(' ') + sqlTabelasLinhaProduto() +
                    QStringLiteral("INNER JOIN viewMontagemProdutos V {NOLOCK} ON V.cdProdFormula = P.cdProduto "
                                   "WHERE V.cdProduto = ") +
                    kit + QLatin1Char(' ');
    // PostgreSQL joins the tables of the product's row in the order written
    // (there are more of them than it reorders), so the kit's view would come
    // last, after a pass over every product: the components' codes are read
    // first, once, and the products are taken by their key.
    if (motor == db::Motor::PostgreSQL)
        texto += QStringLiteral("AND P.cdProduto = ANY (ARRAY(SELECT M.cdProdFormula FROM viewMontagemProdutos M "
                                "WHERE M.cdProduto = ") +
                 kit + QStringLiteral(")) ");
    return texto;
}

using TextosPorMotorECaminho = std::array<std::array<QString, 4>, 3>;

// A statement per engine and road, written once.
template <typename Montar>
TextosPorMotorECaminho textosPorMotorECaminho(Montar montar) {
    TextosPorMotorECaminho t;
    for (db::Motor m : {db::Motor::SQLite, db::Motor::PostgreSQL})
        for (int r : {porCodigoBarras, porReferenciaInterna, porCodigoProduto})
            t[static_cast<std::size_t>(m)][static_cast<std::size_t>(r)] =
                montar(m, QString(QLatin1Char('(') + sqlConsultaProduto(m, r) + QLatin1Char(')')));
    return t;
}

const QString& textoDoCaminho(const TextosPorMotorECaminho& t, db::Motor motor, int modo) {
    const int r = modo == porCodigoBarras || modo == porReferenciaInterna ? modo : porCodigoProduto;
    return t[static_cast<std::size_t>(motor)][static_cast<std::size_t>(r)];
}

} // namespace

QString sqlConsultaLinhaProduto(db::Motor motor, int modo) {
    // Item entry sends it on every code.
    static const TextosPorMotorECaminho textos =
        textosPorMotorECaminho([](db::Motor, const QString& achado) -> QString {
            return sqlLinhaProduto() + QStringLiteral("WHERE P.cdProduto = ") + achado;
        });
    return textoDoCaminho(textos, motor, modo);
}

QString sqlConsultaLinhaProdutoComKit(db::Motor motor, int modo) {
    static const TextosPorMotorECaminho textos =
        textosPorMotorECaminho([](db::Motor m, const QString& achado) -> QString {
            const QString kit = QStringLiteral("(SELECT K.cdProduto FROM Produto K {NOLOCK} WHERE K.cdProduto = ") +
                                achado + QStringLiteral(" AND K.tipoComposicao = 2)");
            return sqlColunasLinhaProduto() +
                   QStringLiteral(", NULL AS cdProdFormula, NULL AS nrQtd, NULL AS vlItemVarejo, "
                                  "NULL AS vlItemAtacado, NULL AS encontrado, 0 AS parteDoKit ") +
                   sqlTabelasLinhaProduto() + QStringLiteral("WHERE P.cdProduto = ") + achado +
                   QStringLiteral(" UNION ALL ") +
                   componentesDoKitComLinha(m, kit, QStringLiteral("DSTIPOITEMKIT"), QStringLiteral("ATIVOKIT"),
                                            QStringLiteral(", 1 AS parteDoKit")) +
                   QStringLiteral("ORDER BY parteDoKit, cdProdFormula");
        });
    return textoDoCaminho(textos, motor, modo);
}

QString sqlComponentesKitComLinha(db::Motor motor) {
    static const auto textos = [] {
        std::array<QString, 2> t;
        for (db::Motor m : {db::Motor::SQLite, db::Motor::PostgreSQL})
            t[m == db::Motor::PostgreSQL] =
                componentesDoKitComLinha(m, QStringLiteral(":CODIGO"), QStringLiteral("DSTIPOITEM"),
                                         QStringLiteral("ATIVO"), QString()) +
                QStringLiteral("ORDER BY V.cdProdFormula");
        return t;
    }();
    return textos[motor == db::Motor::PostgreSQL];
}

TConsultaProduto::TConsultaProduto(db::Conexao& conexao) : conexao_(conexao) {}

namespace {

// The components' rows from the query's current row on (the rows of
// sqlComponentesKitComLinha's columns), in their order.
std::vector<TComponenteKit> lerComponentes(db::Query& q) {
    std::vector<TComponenteKit> componentes;
    for (; !q.eof(); q.next()) {
        TComponenteKit c;
        c.codigo = q.campo(QStringLiteral("cdProdFormula")).asInteger();
        // A second promotion or fiscal-class row repeats the component: the
        // look-up takes its first row, and so does the kit.
        if (!componentes.empty() && componentes.back().codigo == c.codigo) continue;
        TLinhaProduto linha = lerLinhaProdutoPorIndice(q);
        c.nrQtd = q.campo(QStringLiteral("nrQtd")).asFloat();
        c.vlItemVarejo = q.campo(QStringLiteral("vlItemVarejo")).asCurrency();
        c.vlItemAtacado = q.campo(QStringLiteral("vlItemAtacado")).asCurrency();
        c.nrQtdReal = linha.nrQtdReal;
        if (q.campo(QStringLiteral("encontrado")).asInteger() == 1) c.linha = std::move(linha);
        componentes.push_back(std::move(c));
    }
    return componentes;
}

// The active flag the components that come with a look-up are read for.
const QString ATIVOS_DO_KIT = QStringLiteral("S");

} // namespace

std::optional<std::vector<TComponenteKit>> TConsultaProduto::componentesDoKit(int codigoKit, const QString& tipoItem,
                                                                              const QString& ativos) {
    if (conexao_.motor() == db::Motor::SQLServer) return std::nullopt;
    if (componentesDaLinha_ && encontrado_ && linha_.cdProduto == codigoKit && tipoItem == tiposItemTodos() &&
        ativos == ATIVOS_DO_KIT)
        return componentesDaLinha_;
    db::Query q(conexao_);
    q.setSQL(sqlComponentesKitComLinha(conexao_.motor()));
    q.param(QStringLiteral("CODIGO"), codigoKit);
    q.param(QStringLiteral("DSTIPOITEM"), tipoItem);
    q.param(QStringLiteral("ATIVO"), ativos);
    q.open();
    return lerComponentes(q);
}

bool TConsultaProduto::consultar(const QString& codigoProcura, const QString& tipoItem, int pesquisarPor,
                                 const QString& ativos) {
    encontrado_ = false;
    linha_ = TLinhaProduto();
    componentesDaLinha_.reset();
    // Refused before any SQL (selecionarProduto tells why).
    if (!recusaTextoDePesquisa(codigoProcura, TAMANHO_CODIGO_PESQUISA).isEmpty()) return false;

    db::Query q(conexao_);
    if (conexao_.motor() == db::Motor::SQLServer) {
        q.setSQL(sqlConsultaProduto(conexao_.motor(), pesquisarPor));
        // The procedure's parameters: code of 15, list of 50, flag of 1.
        q.param(QStringLiteral("CDPRODUTO"), codigoProcura.left(15));
        q.param(QStringLiteral("TIPO"), pesquisarPor);
        q.param(QStringLiteral("DSTIPOITEM"), tipoItem.left(50));
        q.param(QStringLiteral("ATIVO"), ativos.left(1));
        q.open();
        if (q.eof()) return false;
        linha_ = lerLinhaProduto(q);
        encontrado_ = true;
        return true;
    }

    // The code's match and its product row in one statement: one round trip.
    // A code this look-up found a kit for before brings the kit's components
    // in the same statement (no second round trip for them); any other code
    // keeps to the product's row, the cheaper statement.
    const QString chave = QString::number(pesquisarPor) + QLatin1Char('|') + codigoProcura;
    const bool comKit = codigosDeKit_.contains(chave);
    q.setSQL(comKit ? sqlConsultaLinhaProdutoComKit(conexao_.motor(), pesquisarPor)
                    : sqlConsultaLinhaProduto(conexao_.motor(), pesquisarPor));
    // Codes compare without trailing blanks, as on the shared database.
    QString codigo = codigoProcura;
    while (codigo.endsWith(QLatin1Char(' '))) codigo.chop(1);
    if (pesquisarPor != porCodigoBarras && pesquisarPor != porReferenciaInterna) {
        bool ok = false;
        const int cd = codigo.trimmed().toInt(&ok);
        if (!ok) return false;  // not a product code
        q.param(QStringLiteral("CDPRODUTO"), cd);
    } else {
        q.param(QStringLiteral("CDPRODUTO"), codigo);
    }
    q.param(QStringLiteral("DSTIPOITEM"), tipoItem);
    q.param(QStringLiteral("ATIVO"), ativos);
    if (comKit) {
        q.param(QStringLiteral("DSTIPOITEMKIT"), tiposItemTodos());
        q.param(QStringLiteral("ATIVOKIT"), ATIVOS_DO_KIT);
    }
    q.open();
    if (q.eof()) {
        codigosDeKit_.remove(chave);
        return false;
    }
    linha_ = lerLinhaProdutoPorIndice(q);
    encontrado_ = true;
    if (linha_.tipoComposicao != QLatin1String("2")) {
        codigosDeKit_.remove(chave);
    } else if (!comKit) {
        if (codigosDeKit_.size() >= MAXIMO_CODIGOS_DE_KIT) codigosDeKit_.clear();
        codigosDeKit_.insert(chave);
    } else {
        // The product's own rows (one per promotion or fiscal class) first,
        // then its components.
        for (q.next(); !q.eof() && q.campo(QStringLiteral("parteDoKit")).asInteger() == 0;) q.next();
        componentesDaLinha_ = lerComponentes(q);
    }
    return true;
}

QString TConsultaProduto::selecionarProduto(const QString& codigoProcura, const QString& tipoItem, int pesquisarPor,
                                            const QString& ativos) {
    if (consultar(codigoProcura, tipoItem, pesquisarPor, ativos)) return cdProduto();
    const QString recusa = recusaTextoDePesquisa(codigoProcura, TAMANHO_CODIGO_PESQUISA);
    NaoProcessaMsg();
    ui::aviso(recusa.isEmpty() ? QStringLiteral("Produto não encontrado!") : recusa);
    ProcessaMsg();
    return {};
}
