/*
 * Lists pre-sales, orders or coupons, shows the items of the current one and hands the confirmed
 * number to the main screen. A change of text, date or option leads to listar, which turns the
 * controls into a TFiltroConsulta, has montarLista build the statement and executarLista run it,
 * and keeps the result in linhas_. Row n of DBGrid1 is element n of linhas_, and mostrarItens,
 * mover and confirmarSelecao rely on that. The statement builders use nothing but the filter, with
 * typed values bound as parameters. tipoConsulta has to be set before the form is shown, because
 * the options are built from it then.
 */
#include "sale/dialogs/FrmConsultaPrevenda.h"
#include "core/ComparacaoCodigos.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/LancamentoNaNota.h"
#include "core/PartesLancamento.h"
#include "core/TeclaEnter.h"
#include "fiscal/ConsultaNFe.h"
#include "platform/db/TextoLike.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/ColunasPeloConteudo.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/imports/ImportacaoPrevendaTela.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/imports/RegrasItemPrevenda.h"
#include "sale/screen/Descontos.h"
#include "platform/money/TextoDecimal.h"

#include <algorithm>

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TConsulta_prevenca* Consulta_prevenca = nullptr;

namespace {

// The last day a list of the day (or the month) covers: the one chosen; on
// the shift's day (month) of a shift that crossed midnight, the server's day
// (periodoPedidosDoTurno), so that what was made since midnight is listed.
QDate ultimoDiaListado(const TFiltroConsulta& f) {
    // With no shift day known, as when the login date was not a date, the list ends on the chosen
    // day.
    if (!f.diaDoTurno.isValid()) return f.data;
    // A list of the day must match the shift's day exactly, a list of the month just its year and
    // month. An earlier day or month chosen by the operator therefore keeps its own end.
    const bool doTurno = f.periodo == 0 ? f.data == f.diaDoTurno
                                        : f.data.year() == f.diaDoTurno.year() && f.data.month() == f.diaDoTurno.month();
    return doTurno ? periodoPedidosDoTurno(f.diaDoTurno, f.diaDoServidor).fim : f.data;
}

// Adds a half-open range: from the first day, up to but excluding the day after the last, so
// launches made at any hour of the last day are included. For shift day 10 March and server day 11
// March, a list of the 10th binds DATA to the 10th and DATA_FIM to the 12th. Period 2 adds no
// condition.
void periodo(const TFiltroConsulta& f, const QString& coluna, TSqlConsulta& s) {
    const QDate ultimo = ultimoDiaListado(f);
    if (f.periodo == 0) {
        s.sql += QStringLiteral("and %1 >= :DATA and %1 < :DATA_FIM ").arg(coluna);
        s.parametros << qMakePair(QStringLiteral("DATA"), QVariant(f.data));
        s.parametros << qMakePair(QStringLiteral("DATA_FIM"), QVariant(ultimo.addDays(1)));
    } else if (f.periodo == 1) {
        const QDate inicio(f.data.year(), f.data.month(), 1);
        s.sql += QStringLiteral("and %1 >= :INICIO_MES and %1 < :FIM_MES ").arg(coluna);
        s.parametros << qMakePair(QStringLiteral("INICIO_MES"), QVariant(inicio));
        // The end is the first day of the month after the last listed day. A shift of 31 January
        // still open on 1 February lists from 1 January up to, but not including, 1 March.
        // addMonths also carries December into the next year.
        s.parametros << qMakePair(QStringLiteral("FIM_MES"), QVariant(QDate(ultimo.year(), ultimo.month(), 1).addMonths(1)));
    }
}

// "and <coluna> not in (:CARREGADO1, ...)", each number bound.
void foraDosCarregados(const TFiltroConsulta& f, const QString& coluna, bool numerico, TSqlConsulta& s) {
    // An empty "not in ()" is not valid SQL, so nothing is added when there is nothing to leave
    // out.
    if (f.numerosCarregados.isEmpty()) return;
    QStringList marcadores;
    for (int i = 0; i < f.numerosCarregados.size(); ++i) {
        const QString nome = QStringLiteral("CARREGADO%1").arg(i + 1);
        marcadores << QLatin1Char(':') + nome;
        const QString n = f.numerosCarregados.at(i).trimmed();
        // Bound as a number or as text to match the column: the pre-sale number is numeric, the
        // launch number is text.
        s.parametros << qMakePair(nome, numerico ? QVariant(n.toLongLong()) : QVariant(n));
    }
    s.sql += QStringLiteral("and %1 not in (%2) ").arg(coluna, marcadores.join(QStringLiteral(", ")));
}

QString valorComVirgula(const Currency& c) { return decimal::formatarMoeda(c); }

// The start of a name as typed, in capitals as {MAIUSCULAS} puts the column
// (every letter: «joão» finds «João» and «JOÃO» on every engine).
QString nomeProcurado(const QString& digitado) { return db::likeComecaCom(digitado).toUpper(); }

// The launch's person, joined from the left: a launch whose person row
// another program removed stays listed (it can still be loaded or refused by
// its own rules), with the customer's name empty on every engine.
const QString NOME_DA_PESSOA = QStringLiteral("COALESCE(P.nmPessoa, '')");
// Ends with a space because the callers append the next clause directly; the fragments in this
// file follow that habit, and dropping the space would join two words.
QString pessoaPelaEsquerda(const QString& coluna) {
    return QStringLiteral("LEFT JOIN Pessoa P {NOLOCK} ON P.cdPessoa = ") + coluna + QLatin1Char(' ');
}

} // namespace

// --- the statements --------------------------------------------------------------------------

TSqlConsulta montarListaPedidos(const TFiltroConsulta& f) {
    // Builds the list for orders and for service orders, which differ in the Where clause. The
    // value is computed in the statement with missing surcharge or discount taken as 0: 100,00
    // with no surcharge and a discount of 10,00 lists as 90,00.
    TSqlConsulta s;
    s.sql = QStringLiteral("Select L.dslancamento as Lancamento, L.dtEmissao as Data, "
                           "(L.vlValor + COALESCE(L.vlAcrescimo, 0) - COALESCE(L.vlDesconto, 0)) as Valor, "
                           "L.cdPessoa as Codigo, ") + NOME_DA_PESSOA + QStringLiteral(" as Cliente, L.dsstatus "
                           "From Lancto L {NOLOCK} ") + pessoaPelaEsquerda(QStringLiteral("L.cdPessoa"));
    // Service orders are listed with status F or E, whether or not they have a note; orders must
    // have status F and no note yet.
    if (f.tipo == TTipoConsulta::os)
        s.sql += QStringLiteral("Where ") + statusSql(QStringLiteral("L.dsstatus"), {"F", "E"}) + QStringLiteral(" and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) +
                 QStringLiteral(" ");
    else
        s.sql += QStringLiteral("Where ") + statusSql(QStringLiteral("L.dsstatus"), {"F"}) + QStringLiteral(" and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) +
                 QStringLiteral(" and ") + lancamento::semNota(QStringLiteral("L")) + QStringLiteral(" ");
    // On the sale tab a launch already charged at a till is a paid sale, not
    // an order (the import refuses it): not offered.
    if (f.abaVenda) s.sql += QStringLiteral("and not ") + vendaJaCobradaSql(QStringLiteral("L")) + QStringLiteral(" ");
    periodo(f, QStringLiteral("L.dtEmissao"), s);
    const QString texto = f.texto.trimmed();
    // A recipient already on screen decides the search: their launches are listed and the typed
    // text is ignored. The launches already loaded are left out, so that they are not offered
    // twice.
    if (!f.codigoDestinatario.isEmpty()) {
        s.sql += QStringLiteral("and L.cdPessoa = :CODIGO ");
        s.parametros << qMakePair(QStringLiteral("CODIGO"), QVariant(f.codigoDestinatario.trimmed().toInt()));
        foraDosCarregados(f, QStringLiteral("L.dsLancamento"), false, s);
    } else if (!texto.isEmpty()) {
        // "Listar": 0 the launch, 1 the customer.
        if (f.listar == 1) {
            // Both sides are in capitals, the column here and the typed name in nomeProcurado. The
            // name expression is the same as in the Select, so a launch without a person row
            // compares as an empty name instead of null.
            s.sql += QStringLiteral("and {MAIUSCULAS}(") + NOME_DA_PESSOA + QStringLiteral(") like :NOME {ESCAPE} ");
            s.parametros << qMakePair(QStringLiteral("NOME"), QVariant(nomeProcurado(f.texto)));
        } else {
            s.sql += QStringLiteral("and L.dslancamento like :lancamento {ESCAPE} ");
            s.parametros << qMakePair(QStringLiteral("lancamento"), QVariant(db::likeComecaCom(f.texto)));
        }
        foraDosCarregados(f, QStringLiteral("L.dsLancamento"), false, s);
    }
    s.sql += QStringLiteral("Order by L.dtEmissao desc ");
    return s;
}

// Coupons are launches with status E and model 2D or 65. Their value is computed as for orders.
TSqlConsulta montarListaCupons(const TFiltroConsulta& f) {
    TSqlConsulta s;
    s.sql = QStringLiteral("Select L.dslancamento as Lancamento, L.dtEmissao as Data, "
                           "(L.vlValor + COALESCE(L.vlAcrescimo, 0) - COALESCE(L.vlDesconto, 0)) as Valor, "
                           "L.cdPessoa as Codigo, ") + NOME_DA_PESSOA + QStringLiteral(" as Cliente, L.dsstatus "
                           "From Lancto L {NOLOCK} ") + pessoaPelaEsquerda(QStringLiteral("L.cdPessoa")) +
            QStringLiteral("Where ") + statusSql(QStringLiteral("L.dsstatus"), {"E"}) + QStringLiteral(" and ") + codigoSql(QStringLiteral("dsModelo"), {"2D", "65"}) + QStringLiteral(" and ") +
            lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" ");
    // A customer code from the NF-e form replaces the period: that customer's coupons are listed
    // whatever their date.
    if (!f.codigoNoFormulario.trimmed().isEmpty()) {
        s.sql += QStringLiteral("and L.cdPessoa = :CODIGO ");
        s.parametros << qMakePair(QStringLiteral("CODIGO"), QVariant(f.codigoNoFormulario.trimmed().toInt()));
    } else {
        periodo(f, QStringLiteral("L.dtEmissao"), s);
    }
    if (f.listar == 0) {
        s.sql += QStringLiteral("and L.dslancamento like :lancamento {ESCAPE} ");
        s.parametros << qMakePair(QStringLiteral("lancamento"), QVariant(db::likeComecaCom(f.texto.trimmed())));
    } else if (!f.texto.trimmed().isEmpty()) {
        // For coupons the second option searches by customer code, not by name: "12" binds 12, and
        // text that is not a number binds 0.
        bool ok = false;
        const int codigo = f.texto.trimmed().toInt(&ok);
        // Has a parameter name of its own because CODIGO may already be bound in the same
        // statement.
        s.sql += QStringLiteral("and L.cdPessoa = :CODIGO2 ");
        s.parametros << qMakePair(QStringLiteral("CODIGO2"), QVariant(ok ? codigo : 0));
    }
    s.sql += QStringLiteral("Order by L.dtEmissao, L.dsLancamento desc");
    return s;
}

// Builds the pre-sale list. Here f.listar is not a search field, as it is for orders, but the
// state of the pre-sale: 0 not launched, 1 launched, otherwise both. What the text searches is
// decided by porNumero.
TSqlConsulta montarListaPrevendas(const TFiltroConsulta& f) {
    TSqlConsulta s;
    // The constant condition lets every later piece begin with "and", whichever of them are added.
    s.sql = QStringLiteral("Select O.nrOrcamento as Lancamento, O.dtEmissao as Data, O.vlValor as Valor, ") +
            NOME_DA_PESSOA + QStringLiteral(" as Cliente, O.dsFormatacao, O.dsFPagamento, O.dsvendaweb, "
                           "O.dsReferencia as PedidoWeb, O.cdCliente as Codigo "
                           "From Orcamento O {NOLOCK} ") + pessoaPelaEsquerda(QStringLiteral("O.cdCliente")) +
            QStringLiteral("Where 1 = 1 ");
    if (f.tipo == TTipoConsulta::prevendaOS) s.sql += QStringLiteral("and O.nrObjeto > 0 ");
    periodo(f, QStringLiteral("O.dtEmissao"), s);
    if (!f.codigoDestinatario.isEmpty()) {
        s.sql += QStringLiteral("and O.cdCliente = :CODIGO ");
        s.parametros << qMakePair(QStringLiteral("CODIGO"), QVariant(f.codigoDestinatario.trimmed().toInt()));
        // Passed as numeric, since nrOrcamento is a number column.
        foraDosCarregados(f, QStringLiteral("O.nrOrcamento"), true, s);
    }
    // Marks as another program may write them: free as the import takes it.
    if (f.listar == 0) s.sql += QStringLiteral("and UPPER(RTRIM(COALESCE(O.dsEmUso, 'N'))) <> 'S' ");
    // Present when pre-sales are already loaded: just those with the same payment form can join
    // them, so the others are not listed. An empty optional adds no condition.
    if (f.formaDePagamento) {
        s.sql += QStringLiteral("and O.dsFormatacao = :FormaDePagamento ");
        s.parametros << qMakePair(QStringLiteral("FormaDePagamento"), QVariant(QString::number(*f.formaDePagamento)));
    }
    // The mark is trimmed, put in capitals and read as N when null, so an unmarked pre-sale counts
    // as not launched. Marks O and D are excluded under each of the three choices.
    switch (f.listar) {
    case 0: s.sql += QStringLiteral("and UPPER(RTRIM(COALESCE(O.dsImpresso, 'N'))) not in ('S','O','D') "); break;
    case 1: s.sql += QStringLiteral("and UPPER(RTRIM(COALESCE(O.dsImpresso, 'N'))) not in ('N','O','D') "); break;
    default: s.sql += QStringLiteral("and UPPER(RTRIM(COALESCE(O.dsImpresso, 'N'))) not in ('O','D') "); break;
    }
    // Both branches end with their own Order by, so they must stay the last thing added. The
    // number is cast to text to be searched by its beginning: 12 finds 12, 120 and 1234. Pre-sales
    // with a value of 0 are left out in both.
    if (f.porNumero) {
        s.sql += QStringLiteral("and CAST(O.nrOrcamento AS VARCHAR(10)) Like :ORCAMENTO {ESCAPE} and O.vlvalor > 0 "
                                "Order by ") + NOME_DA_PESSOA + QStringLiteral(",O.dtEmissao,O.nrOrcamento ");
        s.parametros << qMakePair(QStringLiteral("ORCAMENTO"), QVariant(db::likeComecaCom(f.texto.trimmed())));
    } else {
        s.sql += QStringLiteral("and {MAIUSCULAS}(") + NOME_DA_PESSOA + QStringLiteral(") like :NOME {ESCAPE} and O.vlvalor > 0 "
                                "Order by O.nrOrcamento desc ");
        s.parametros << qMakePair(QStringLiteral("NOME"), QVariant(nomeProcurado(f.texto)));
    }
    return s;
}

// The two kinds of pre-sale share the default branch; montarListaPrevendas tells them apart by
// f.tipo.
TSqlConsulta montarLista(const TFiltroConsulta& f) {
    switch (f.tipo) {
    case TTipoConsulta::pedido:
    case TTipoConsulta::os: return montarListaPedidos(f);
    case TTipoConsulta::cupom: return montarListaCupons(f);
    default: return montarListaPrevendas(f);
    }
}

// Turns the stored code into the text of the list, after trimming it. The plan is appended to just
// the two card forms that have instalments: code 3 with plan "3x" gives "Cartão Parcelado 3x". An
// unknown code gives an empty text.
QString textoFormaPagamento(const QString& dsFormatacao, const QString& dsFPagamento) {
    // A null plan becomes a space while an empty one stays empty, which is why executarLista
    // passes a null string on when the field is null.
    const QString plano = dsFPagamento.isNull() ? QStringLiteral(" ") : dsFPagamento;
    const QString f = dsFormatacao.trimmed();
    if (f == u"0") return QStringLiteral("À Vista");
    if (f == u"1") return QStringLiteral("A Prazo");
    if (f == u"2") return QStringLiteral("Cartão a Vista");
    if (f == u"3") return QStringLiteral("Cartão Parcelado ") + plano;
    if (f == u"4") return QStringLiteral("Cheque Pré");
    if (f == u"5") return QStringLiteral("Entrada + a Prazo");
    if (f == u"6") return QStringLiteral("Entrada + Cartão ") + plano;
    if (f == u"7") return QStringLiteral("Entrada + Cheque Pré");
    if (f == u"8") return QStringLiteral("Garantia");
    if (f == u"9") return QStringLiteral("Transito");
    if (f == u"10") return QStringLiteral("Empenho");
    if (f == u"11") return QStringLiteral("Depósito");
    if (f == u"12") return QStringLiteral("Cheque a Vista");
    if (f == u"13") return QStringLiteral("Cartao Debito");
    if (f == u"14") return QStringLiteral("Deposito/Transferencia/Pix");
    if (f == u"15") return QStringLiteral("Boleto");
    return QString();
}

// Runs the statement for the filter and copies the rows out, so the result does not depend on the
// query once it returns. Failures are not caught here: listar shows them.
QList<TLinhaConsulta> executarLista(db::Conexao& conexao, const TFiltroConsulta& f) {
    const TSqlConsulta s = montarLista(f);
    db::Query q(conexao);
    q.setSQL(s.sql);
    for (const auto& [nome, valor] : s.parametros) {
        // Dates go to the query as QDate rather than wrapped in a variant; the remaining values go
        // as they were bound by the builders.
        if (valor.typeId() == QMetaType::QDate)
            q.param(nome, valor.toDate());
        else
            q.param(nome, valor);
    }
    q.open();
    // The statements return different columns: dsFormatacao, dsvendaweb and PedidoWeb exist for
    // pre-sales alone, dsstatus for the others. Reading must follow the same division.
    const bool prevenda = f.tipo == TTipoConsulta::prevenda || f.tipo == TTipoConsulta::prevendaOS;
    QList<TLinhaConsulta> linhas;
    for (; !q.eof(); q.next()) {
        TLinhaConsulta l;
        // Trimmed because this text is later bound in the item query and handed to the main screen
        // as the launch's number.
        l.lancamento = q.campo(QStringLiteral("Lancamento")).asString().trimmed();
        const QDateTime data = q.campo(QStringLiteral("Data")).asDateTime();
        // A missing date shows as an empty cell.
        l.data = data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        l.valor = valorComVirgula(q.campo(QStringLiteral("Valor")).asCurrency());
        l.codigo = q.campo(QStringLiteral("Codigo")).asString();
        l.cliente = q.campo(QStringLiteral("Cliente")).asString();
        if (prevenda) {
            const db::Campo plano = q.campo(QStringLiteral("dsFPagamento"));
            l.forma = textoFormaPagamento(q.campo(QStringLiteral("dsFormatacao")).asString(),
                                          plano.isNull() ? QString() : plano.asString());
            const int web = q.campo(QStringLiteral("dsvendaweb")).asInteger();
            l.origem = web == 1 ? QStringLiteral("WEB") : QStringLiteral("Balcão");
            l.pedidoWeb = q.campo(QStringLiteral("PedidoWeb")).asString();
        } else {
            // Not shown in the grid, but mostrarItens needs it: a launch is found by its number,
            // person and status together.
            l.status = q.campo(QStringLiteral("dsstatus")).asString();
        }
        linhas << l;
    }
    return linhas;
}

// --- the form ------------------------------------------------------------------------------

TConsulta_prevenca::TConsulta_prevenca(TPrincipal& principal, QWidget* pai) : QDialog(pai), p_(principal) {
    Consulta_prevenca = this;
    setObjectName(QStringLiteral("Consulta_prevenca"));
    setWindowTitle(QStringLiteral("Consulta Pré Venda"));
    // Closing hides the form without deleting it, so its creator decides how long it lives.
    setAttribute(Qt::WA_DeleteOnClose, false);

    rgData = new TGrupoOpcoes(QStringLiteral("Filtrar"),
                              {QStringLiteral("Pré-vendas do &dia"), QStringLiteral("Pré-vendas do mê&s"),
                               QStringLiteral("&Todas as pré-vendas")},
                              this);
    // The day option and the date below are set before the signals are connected, so building the
    // form starts no query.
    rgData->botao(0)->setChecked(true);
    DateTimePicker1 = new TCampoData(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // 1. The business date kept at login (the machine's when it is no date).
    // A list of that day runs to the server's day (read once here).
    QDate data = QDate::fromString(p_.turno.dataServidor, QStringLiteral("dd/MM/yyyy"));
    // Only a valid login date sets the shift's days. With the machine's date instead, both stay
    // invalid and ultimoDiaListado does not extend the list past the chosen day.
    if (data.isValid()) {
        diaDoTurno_ = data;
        diaDoServidor_ = db::lerDataDoServidor(DModulo->Conexao);
    } else {
        data = QDate::currentDate();
    }
    DateTimePicker1->setDate(data);
    // Created without options: which ones apply depends on tipoConsulta, and montarOpcoesListar
    // fills them in when the form is shown.
    RgTipo = new TGrupoOpcoes(QStringLiteral("Listar"), {}, this);
    LblMdConsulta = new QLabel(QStringLiteral("Cliente"), this);
    EdtConsulta = new QLineEdit(this);
    EdtConsulta->setMaxLength(35);
    EdtConsulta->setFixedHeight(24);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LblListados = new QLabel(this);
    SgDados = new QTableWidget(this);
    SgDados->setToolTip(QStringLiteral("Itens da pré venda"));
    SgDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Label4 = new QLabel(QStringLiteral("Vendedor : "), this);
    LblValorBruto = new QLabel(this);
    LblValorBruto->setToolTip(QStringLiteral("Valor da pre-venda sem desconto"));
    auto botao = [this](const QString& t, const QString& dica) {
        auto* b = new QPushButton(t, this);
        b->setToolTip(dica);
        // Keeps Enter from pressing a button by default; in the search field Enter confirms
        // through eventFilter.
        b->setAutoDefault(false);
        return b;
    };
    BtnMdPrimeiro = botao(QStringLiteral("&Primeiro"), QStringLiteral("Primeiro registro"));
    BtnMdAnterior = botao(QStringLiteral("An&terior"), QStringLiteral("Registro antrerior"));
    BtnMdProximo = botao(QStringLiteral("Pró&ximo"), QStringLiteral("Próximo registro"));
    BtnMdUltimo = botao(QStringLiteral("Últi&mo"), QStringLiteral("Último registro"));
    BitBtn1 = botao(QStringLiteral("[F2] &Confirmar"), QStringLiteral("Manda para a impressora"));
    BtnMdSair = botao(QStringLiteral("[F3] Sai&r"), QStringLiteral("Fecha este formulário"));

    auto* grade = new QGridLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(rgData);
    topo->addWidget(DateTimePicker1);
    topo->addWidget(RgTipo);
    grade->addLayout(topo, 0, 0, 1, 2);
    grade->addWidget(LblMdConsulta, 1, 0);
    grade->addWidget(EdtConsulta, 1, 1);
    grade->addWidget(DBGrid1, 2, 0, 1, 2);
    grade->addWidget(LblListados, 3, 0);
    grade->addWidget(Label4, 3, 1);
    grade->addWidget(SgDados, 4, 0, 1, 2);
    grade->addWidget(LblValorBruto, 5, 0);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {BtnMdPrimeiro, BtnMdAnterior, BtnMdProximo, BtnMdUltimo, BitBtn1, BtnMdSair})
        botoes->addWidget(b);
    grade->addLayout(botoes, 6, 0, 1, 2);
    resize(760, 560);

    // Gives the item grid its titles and one blank row before anything has been listed.
    limparItens();

    connect(RgTipo, &TGrupoOpcoes::clicado, this, [this] { RgTipoClick(); });
    connect(rgData, &TGrupoOpcoes::clicado, this, [this] { rgDataClick(); });
    connect(DateTimePicker1, &TCampoData::dateChanged, this, [this] { listar(); });
    connect(EdtConsulta, &QLineEdit::textChanged, this, [this] { listar(); });
    connect(DBGrid1, &QTableWidget::cellClicked, this, [this] { DBGrid1CellClick(); });
    // The item grid is for reading only, so a click on it returns the focus to the search field
    // and typing can go on.
    connect(SgDados, &QTableWidget::cellClicked, this, [this] {
        EdtConsulta->selectAll();
        EdtConsulta->setFocus();
    });
    // The number is the step as mover reads it: 0 first, 1 previous, 2 next, 3 last.
    connect(BtnMdPrimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    connect(BtnMdAnterior, &QPushButton::clicked, this, [this] { mover(1); });
    connect(BtnMdProximo, &QPushButton::clicked, this, [this] { mover(2); });
    connect(BtnMdUltimo, &QPushButton::clicked, this, [this] { mover(3); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { confirmarSelecao(); });
    connect(BtnMdSair, &QPushButton::clicked, this, [this] { reject(); });
    // Lets the form see the field's keys first, so that arrows, Enter, Esc, F2 and F3 work without
    // leaving it.
    EdtConsulta->installEventFilter(this);

    // The menu's keys work from any control of the form (the search field
    // takes F2 and F3 itself, below, the same way).
    PpMenuConsultaPrevenda = new QMenu(this);
    Lanamentosselecionados1 = PpMenuConsultaPrevenda->addAction(QStringLiteral("Lançamentos selecionados..."));
    Lanamentosselecionados1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11));
    Lanamentosselecionados1->setShortcutContext(Qt::WindowShortcut);
    addAction(Lanamentosselecionados1);
    Confirmar1 = PpMenuConsultaPrevenda->addAction(QStringLiteral("Confirmar"));
    Sair1 = PpMenuConsultaPrevenda->addAction(QStringLiteral("Sair"));
    Confirmar1->setShortcut(QKeySequence(Qt::Key_F2));
    Sair1->setShortcut(QKeySequence(Qt::Key_F3));
    for (QAction* a : {Confirmar1, Sair1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(Lanamentosselecionados1, &QAction::triggered, this, [this] { Lanamentosselecionados1Click(); });
    connect(Confirmar1, &QAction::triggered, this, [this] { confirmarSelecao(); });
    connect(Sair1, &QAction::triggered, this, [this] {
        ProcessaMsg();
        reject();
    });
}

// popup() returns at once and the menu's actions do the work later. Accepting the event keeps it
// from also reaching the parent.
void TConsulta_prevenca::contextMenuEvent(QContextMenuEvent* evento) {
    PpMenuConsultaPrevenda->popup(evento->globalPos());
    evento->accept();
}

void TConsulta_prevenca::Lanamentosselecionados1Click() {
    // The main screen gathers the content and shows the window; afterwards the search text is
    // selected, so the next key typed replaces it.
    p_.mostrarConteudoListas();
    EdtConsulta->selectAll();
    EdtConsulta->setFocus();
}

TConsulta_prevenca::~TConsulta_prevenca() {
    // Cleared only if it still points here, as another form may have been created since.
    if (Consulta_prevenca == this) Consulta_prevenca = nullptr;
}

// Runs on each showing, not just the first, so the options follow the tipoConsulta and the
// recipient of that moment.
void TConsulta_prevenca::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
    if (EdtConsulta->isEnabled()) EdtConsulta->setFocus();
}

void TConsulta_prevenca::FormShow() { formatarFormulario(); }

void TConsulta_prevenca::formatarFormulario() {
    switch (tipoConsulta) {
    case TTipoConsulta::pedido:
    case TTipoConsulta::os: montarOpcoesListar(1); break;
    case TTipoConsulta::cupom: montarOpcoesListar(2); break;
    default: montarOpcoesListar(0); break;
    }
}

// Group 0 is pre-sales, 1 orders and 2 coupons; the last two take the same options. montando_ is
// raised while the items are replaced, so that signals from the half-built group are ignored, and
// lowered before setItemIndex, so that a signal from the final choice is let through.
void TConsulta_prevenca::montarOpcoesListar(int grupo) {
    montando_ = true;
    if (grupo == 0) {
        RgTipo->definirItens({QStringLiteral("As não lançadas"), QStringLiteral("As lançadas"), QStringLiteral("Todas")});
        montando_ = false;
        RgTipo->setItemIndex(0);
        return;
    }
    // With a recipient on screen the customer is already settled, so the launch number is the one
    // remaining search and the group is disabled.
    if (p_.dest) {
        RgTipo->definirItens({QStringLiteral("Lançamento")});
        montando_ = false;
        RgTipo->setItemIndex(0);
        LblMdConsulta->setText(QStringLiteral("Lancamento"));
        RgTipo->setEnabled(false);
        EdtConsulta->setFocus();
    } else {
        RgTipo->definirItens({QStringLiteral("Lançamento"), QStringLiteral("Cliente")});
        montando_ = false;
        // Without a recipient the search starts by customer, the second option.
        RgTipo->setItemIndex(1);
        LblMdConsulta->setText(QStringLiteral("Cliente"));
    }
}

void TConsulta_prevenca::RgTipoClick() {
    // The options are being replaced and the index may not yet mean anything.
    if (montando_) return;
    if (tipoConsulta == TTipoConsulta::pedido || tipoConsulta == TTipoConsulta::os) {
        LblMdConsulta->setText(RgTipo->itemIndex() == 1 ? QStringLiteral("Cliente") : QStringLiteral("Número"));
        Label4->setText(QStringLiteral("Vendedor: "));
    } else if (tipoConsulta == TTipoConsulta::cupom) {
        // For coupons the label follows the option, unless the profile searches by number; then it
        // reads "Lançamento" whichever option is chosen.
        LblMdConsulta->setText(p_.perfil.consultaPrevendaPorNumero || RgTipo->itemIndex() != 1
                                   ? QStringLiteral("Lançamento")
                                   : QStringLiteral("Cliente"));
    }
    limparItens();
    if (EdtConsulta->isEnabled()) EdtConsulta->setFocus();
    listar();
}

void TConsulta_prevenca::rgDataClick() {
    // The month view hides the day, but the field still holds a full date. For that period the
    // query uses just its year and month.
    DateTimePicker1->setDisplayFormat(rgData->itemIndex() == 1 ? QStringLiteral("MM/yyyy")
                                                               : QStringLiteral("dd/MM/yyyy"));
    listar();
}

// Takes one picture of the controls and of the main screen for the statement builders, so they
// need no access to either. listar calls it inside its try block, so whatever it throws is shown
// as a message and the list comes out empty.
TFiltroConsulta TConsulta_prevenca::filtro() const {
    TFiltroConsulta f;
    f.tipo = tipoConsulta;
    f.periodo = rgData->itemIndex();
    // With "Todas" the date plays no part in the query, so it is read without the check made for
    // the day and the month.
    f.data = f.periodo == 2 ? DateTimePicker1->date() : DateTimePicker1->dataOuFalha(QStringLiteral("da consulta"));
    f.diaDoTurno = diaDoTurno_;
    f.diaDoServidor = diaDoServidor_;
    f.listar = RgTipo->itemIndex();
    f.texto = EdtConsulta->text();
    if (p_.dest) f.codigoDestinatario = p_.dest->_CODIGO;
    f.porNumero = p_.perfil.consultaPrevendaPorNumero;
    f.abaVenda = p_.pgcNFC->currentWidget() != p_.tsNFE;
    if (prevendas()) {
        f.numerosCarregados = p_.retornarListaDeNumeros(QStringLiteral("prevenda"));
        // The first loaded pre-sale sets the payment form for those that follow; with none loaded
        // the optional stays empty and all forms are listed.
        if (!p_.listaDePrevendaEstaVazia()) f.formaDePagamento = p_.listaDePrevendas->Items(0)->_formaDePagamento;
    } else {
        f.numerosCarregados = p_.retornarListaDeNumeros(QStringLiteral("pedido"));
    }
    // Set for coupons on the NF-e tab alone. Elsewhere it stays empty, and montarListaCupons then
    // filters by period.
    if (tipoConsulta == TTipoConsulta::cupom && p_.pgcNFC->currentWidget() == p_.tsNFE && p_.destinatarioImportacao)
        f.codigoNoFormulario = p_.destinatarioImportacao->codigoDestinatario();
    return f;
}

// Reloads the list and redraws the form: title, search label, rows, first row selected, then that
// row's items. It is reached on each change of the search text, so typing a name runs one query
// per letter.
void TConsulta_prevenca::listar() {
    // Loads only while the form shows.
    if (!isVisible() || montando_) return;
    const bool prevenda = prevendas();
    setWindowTitle(prevenda ? QStringLiteral("Consulta Pré-Vendas")
                   : tipoConsulta == TTipoConsulta::cupom ? QStringLiteral("Consultar Cupons")
                                                          : QStringLiteral("Consultar Pedidos"));
    if (prevenda)
        LblMdConsulta->setText(p_.perfil.consultaPrevendaPorNumero ? QStringLiteral("Pré-venda") : QStringLiteral("Cliente"));
    else if (tipoConsulta != TTipoConsulta::cupom)
        LblMdConsulta->setText(p_.perfil.consultaPrevendaPorNumero ? QStringLiteral("Lançamento")
                                                                   : QStringLiteral("Cliente"));
    // A single option leaves nothing to choose, as when a recipient is present.
    RgTipo->setEnabled(RgTipo->itens().size() > 1);
    try {
        linhas_ = executarLista(DModulo->Conexao, filtro());
    } catch (const std::exception& e) {
        // The old rows belong to another filter. Once they are dropped the method carries on and
        // draws an empty grid, so the screen and linhas_ still agree after a failure.
        linhas_.clear();
        ui::erro(mensagemDe(e));
    }
    // The titles and the cells below must keep the same order. The fourth column is the customer
    // for pre-sales and the code for the others, which matters for the widths at the end.
    QStringList titulos;
    if (prevenda)
        titulos = {QStringLiteral("Lancamento"), QStringLiteral("Data"), QStringLiteral("Valor"), QStringLiteral("Cliente"),
                   QStringLiteral("Forma Pagamento"), QStringLiteral("Origem"), QStringLiteral("PedidoWeb"),
                   QStringLiteral("Codigo")};
    else
        titulos = {QStringLiteral("Lancamento"), QStringLiteral("Data"), QStringLiteral("Valor"), QStringLiteral("Codigo"),
                   QStringLiteral("Cliente")};
    DBGrid1->clear();
    DBGrid1->setColumnCount(static_cast<int>(titulos.size()));
    DBGrid1->setHorizontalHeaderLabels(titulos);
    DBGrid1->setRowCount(static_cast<int>(linhas_.size()));
    for (int r = 0; r < linhas_.size(); ++r) {
        const TLinhaConsulta& l = linhas_.at(r);
        const QStringList celulas = prevenda ? QStringList{l.lancamento, l.data, l.valor, l.cliente, l.forma, l.origem,
                                                           l.pedidoWeb, l.codigo}
                                             : QStringList{l.lancamento, l.data, l.valor, l.codigo, l.cliente};
        for (int c = 0; c < celulas.size(); ++c) DBGrid1->setItem(r, c, new QTableWidgetItem(celulas.at(c)));
    }
    // Gives mostrarItens and confirmarSelecao a current row without a click, so Enter right after
    // typing takes the first match.
    if (!linhas_.isEmpty()) DBGrid1->selectRow(0);
    LblListados->setText((prevenda ? QStringLiteral("Encontrados--> ") : QStringLiteral("Listados -> ")) +
                         QString::number(linhas_.size()));
    mostrarItens();
    // The columns' widths, or wider where a title or a cell needs it: no
    // text is cut (the list scrolls sideways instead).
    for (int c = 0; c < DBGrid1->columnCount(); ++c) {
        // These are minimum widths. The fourth column of pre-sales gets 230, or 300 if its longest
        // name needs 300; the columns not named here have a minimum of 0 and simply fit their
        // content.
        const int largura = c == 1 ? 61 : c == 2 ? 60 : c == 3 ? (prevenda ? 230 : 50) : 0;
        DBGrid1->resizeColumnToContents(c);
        DBGrid1->setColumnWidth(c, std::max(largura, DBGrid1->columnWidth(c)));
    }
}

// clear() drops the cells and titles but keeps the size, so the columns are set again for the
// current kind: six for pre-sales, five for the others. One blank row remains.
void TConsulta_prevenca::limparItens() {
    SgDados->clear();
    const bool prevenda = prevendas();
    QStringList titulos{QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Qtd"),
                        QStringLiteral("Valor"), QStringLiteral("CFOP")};
    if (prevenda) titulos << QStringLiteral("Entrega");
    SgDados->setColumnCount(static_cast<int>(titulos.size()));
    SgDados->setHorizontalHeaderLabels(titulos);
    SgDados->setRowCount(1);
}

// Loads the items of the current row in two passes. The first reads the rows and collects
// quantity, price and discount; the second writes the cells, because the value of a pre-sale's
// item depends on all the items together. It also shows the seller, the stock warning and, for
// pre-sales, the gross value.
void TConsulta_prevenca::mostrarItens() {
    const bool prevenda = prevendas();
    LblValorBruto->setVisible(prevenda);
    // With no current row the first one is used; the test that follows covers an empty list.
    const int linha = DBGrid1->currentRow() >= 0 ? DBGrid1->currentRow() : 0;
    if (linhas_.isEmpty() || linha >= linhas_.size()) {
        Label4->setText(QStringLiteral("Vendedor : "));
        limparItens();
        return;
    }
    const TLinhaConsulta& l = linhas_.at(linha);
    db::Query q(DModulo->Conexao);
    if (prevenda) {
        // The chosen option filters the pre-sale's mark again. One that was not launched when
        // listed, but has been launched since, therefore shows no items under "As não lançadas".
        q.setSQL(QStringLiteral(
                     "Select I.cdProduto, P.cdProduto as produtoCadastrado, P.nmProduto, P.nrqtdContab, I.nrQtd, I.vlPreco, I.vlDesconto, I.valorDesconto, "
                     "I.descontoItem, I.nrOrcamento, O.nrDesconto, O.vlValor, O.vlTaxaEntrega, O.nrObjeto, O.cdPessoa, "
                     "LE.descricao From Orcamento O {NOLOCK} INNER JOIN IteOrcamento I {NOLOCK} ON I.nrOrcamento = "
                     "O.nrOrcamento LEFT JOIN Produto P {NOLOCK} ON P.cdProduto = I.cdProduto LEFT JOIN LocalEntrega LE "
                     "{NOLOCK} ON LE.id_Entrega = I.id_Entrega Where O.nrOrcamento = :LANCTO and ") +
                 itemDaPrevendaNaoCancelado(QStringLiteral("I")) + QStringLiteral(" ") +
                 (RgTipo->itemIndex() == 0   ? QStringLiteral("and UPPER(RTRIM(COALESCE(O.dsImpresso, 'N'))) in ('N','A')")
                  : RgTipo->itemIndex() == 1 ? QStringLiteral("and UPPER(RTRIM(COALESCE(O.dsImpresso, 'N'))) = 'S' ")
                                             : QStringLiteral("and UPPER(RTRIM(COALESCE(O.dsImpresso, 'N'))) in ('S','N','A')")) +
                 QStringLiteral(" order by I.cdIteLcto"));
        q.param(QStringLiteral("LANCTO"), l.lancamento.toInt());
    } else {
        // The launch number is not taken as unique: both the join and the filter use number,
        // person and status, with the last two coming from the listed row.
        q.setSQL(QStringLiteral("Select I.cdProduto, P.cdProduto as produtoCadastrado, P.nmProduto, P.nrqtdContab, I.NrQtd, I.vlUnitario as vlPreco, "
                                "I.dsCfop, L.cdComissao as cdVendedor From Lancto L {NOLOCK} INNER JOIN IteLcto I {NOLOCK} "
                                "ON L.cdPessoa = I.cdPessoa and L.dsstatus = I.dsstatus and L.dslancamento = "
                                "I.dsLancamento LEFT JOIN Produto P {NOLOCK} ON P.cdProduto = I.cdProduto "
                                "Where L.dslancamento = :LANCTO and L.cdPessoa = :CODIGO and L.dsstatus = :STATUS and ") +
                 lancamento::linhaNaoCancelada(QStringLiteral("I")));
        q.param(QStringLiteral("LANCTO"), l.lancamento);
        q.param(QStringLiteral("CODIGO"), l.codigo.toInt());
        q.param(QStringLiteral("STATUS"), l.status);
    }
    try {
        q.open();
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
        return;
    }
    limparItens();
    // Removes the red style that an earlier launch may have left; it is set again below if this
    // one needs it.
    SgDados->setStyleSheet(QString());
    int vendedor = 0;
    bool faltaEstoque = false;
    // Each item's value as the sale that loads the pre-sale will store it:
    // the price and discount flag the load gives the row
    // (precoDoItemDaPrevenda), and the document discount the sale works out
    // from the pre-sale's stored value (valoresDosItensDaPrevenda). «Valor
    // Bruto» sums the lines before that discount.
    struct Linha {
        QStringList celulas;
        TItemValorPrevenda item;
    };
    QList<Linha> itens;
    // Comes from the pre-sale, not from the item, so each row read sets it to the same amount.
    Currency valorDaPrevenda;
    for (; !q.eof(); q.next()) {
        const double qtd = q.campo(QStringLiteral("nrQtd")).asFloat();
        Linha item;
        QString cfop;
        QString entrega;
        Currency preco = q.campo(QStringLiteral("vlPreco")).asCurrency();
        if (prevenda) {
            TLinhaOrcamento l;
            l.cdProduto = q.campo(QStringLiteral("cdProduto")).asString();
            l.nrQtd = qtd;
            l.vlPreco = preco;
            l.vlDesconto = q.campo(QStringLiteral("vlDesconto")).asCurrency();
            l.valorDesconto = q.campo(QStringLiteral("valorDesconto")).asCurrency();
            l.descontoItem = q.campo(QStringLiteral("descontoItem")).asFloat() != 0;
            l.nrOrcamento = q.campo(QStringLiteral("nrOrcamento")).asInteger();
            // The second argument says whether the pre-sale is of the nrObjeto > 0 kind, the same
            // condition the list uses for prevendaOS.
            const TPrecoItemPrevenda p = p_.precoDoItemDaPrevenda(l, q.campo(QStringLiteral("nrObjeto")).asInteger() > 0);
            preco = p.preco;
            item.item.comDesconto = p.comDesconto;
            item.item.descontoPorUnidade = p.valorDesconto;
            // The value the load keeps (carregarPrevendaSelecionada, step 8).
            const Currency taxa = q.campo(QStringLiteral("vlTaxaEntrega")).asCurrency();
            valorDaPrevenda = q.campo(QStringLiteral("vlValor")).asCurrency();
            // Leaves the value without the delivery fee. With a stored value of 110,00 and a fee
            // of 10,00: if there is a document discount the fee is added and then taken off,
            // leaving 110,00; if there is none it is just taken off, leaving 100,00.
            if (taxa > Currency() && q.campo(QStringLiteral("nrDesconto")).asCurrency() > Currency()) valorDaPrevenda += taxa;
            valorDaPrevenda -= taxa;
            vendedor = q.campo(QStringLiteral("cdPessoa")).asInteger();
            entrega = q.campo(QStringLiteral("descricao")).asString();
        } else {
            vendedor = q.campo(QStringLiteral("cdVendedor")).asInteger();
            cfop = q.campo(QStringLiteral("dsCfop")).asString();
        }
        item.item.quantidade = qtd;
        item.item.preco = preco;
        // One item is enough to set the flag. The quantity must exceed the stock: 5 wanted with 5
        // in stock is no shortage.
        if (qtd > q.campo(QStringLiteral("nrqtdContab")).asFloat()) faltaEstoque = true;
        // An item whose product row another program removed is shown and
        // named (the load refuses it by the same row): the items shown add up
        // to what the launch says.
        const bool semCadastro = q.campo(QStringLiteral("produtoCadastrado")).isNull();
        // The fourth cell is left empty here and filled with the value in the second pass, so its
        // position must stay 3.
        item.celulas = QStringList{q.campo(QStringLiteral("cdProduto")).asString(),
                                   semCadastro ? QStringLiteral("(produto não cadastrado)")
                                               : q.campo(QStringLiteral("nmProduto")).asString(),
                                   formatarFloat(qtd, QStringLiteral("0.00")), QString(), cfop};
        if (prevenda) item.celulas << entrega;
        itens << item;
    }
    QList<TItemValorPrevenda> daPrevenda;
    QList<Currency> linhas;
    Currency bruto;
    for (const Linha& i : itens) {
        daPrevenda << i.item;
        // The line's value before the document discount. Lines of 2 × 10,00 and 1 × 5,00 give a
        // gross value of 25,00.
        linhas << decimal::valorDaLinha(i.item.quantidade, i.item.preco);
        bruto += linhas.last();
    }
    // For pre-sales the values are worked out from all the items and the pre-sale's net value;
    // orders and coupons show the plain line values. Either way there is one value per item, in
    // the same order, as the loop below expects.
    const QList<Currency> valores = prevenda ? valoresDosItensDaPrevenda(daPrevenda, valorDaPrevenda) : linhas;
    // One blank row is kept under the items. With no items the single blank row of limparItens
    // remains.
    if (!itens.isEmpty()) SgDados->setRowCount(static_cast<int>(itens.size()) + 1);
    for (int r = 0; r < itens.size(); ++r) {
        QStringList celulas = itens.at(r).celulas;
        celulas[3] = decimal::formatarMoeda(valores.at(r));
        for (int c = 0; c < celulas.size(); ++c) SgDados->setItem(r, c, new QTableWidgetItem(celulas.at(c)));
    }
    // The warning colours the whole grid, not just the item that is short. It depends on the
    // profile and does not apply to coupons.
    if (faltaEstoque && p_.perfil.consultaPrevendaEstoque && tipoConsulta != TTipoConsulta::cupom)
        SgDados->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Every item's description whole (the red bold style is measured too).
    ui::ajustarColunasAoConteudo(SgDados, 1);
    if (vendedor > 0) {
        const QString pessoa = buscarClientePeloCodigo(DModulo->Conexao, vendedor);
        // Takes what follows the first bar of the text found: "A|B" gives "B", and "A|B|C" gives
        // "B|C".
        Label4->setText(QStringLiteral("Vendedor : ") + QString::number(vendedor) + QStringLiteral(" - ") +
                        pessoa.section(QLatin1Char('|'), 1));
    } else {
        Label4->clear();
    }
    if (prevenda)
        LblValorBruto->setText(QStringLiteral("Valor Bruto: ") + decimal::formatarMoeda(bruto));
}

// Moves the current row and stays inside the list: on the last of 3 rows, "next" keeps row 2. With
// no current row (-1), both "previous" and "next" give row 0.
void TConsulta_prevenca::mover(int para) {
    if (linhas_.isEmpty()) return;
    int r = DBGrid1->currentRow();
    switch (para) {
    case 0: r = 0; break;
    case 1: r = std::max(0, r - 1); break;
    case 2: r = std::min(static_cast<int>(linhas_.size()) - 1, r + 1); break;
    default: r = static_cast<int>(linhas_.size()) - 1; break;
    }
    DBGrid1->selectRow(r);
    // Makes the row current as well as selected, since mostrarItens and confirmarSelecao read
    // currentRow(). The items are therefore loaded after it.
    DBGrid1->setCurrentCell(r, 0);
    mostrarItens();
    if (EdtConsulta->isEnabled()) EdtConsulta->setFocus();
}

// Besides loading the items, a click on a pre-sale puts its memo in the grid's tooltip. Moving
// with the keys or the buttons does not load the memo.
void TConsulta_prevenca::DBGrid1CellClick() {
    if (prevendas() && !linhas_.isEmpty()) {
        const int r = std::max(0, DBGrid1->currentRow());
        QString dica;
        try {
            db::Query q(DModulo->Conexao);
            q.setSQL(QStringLiteral("select dsMemo from memoOrcamento {NOLOCK} where nrOrcamento = :nrOrcamento"));
            q.param(QStringLiteral("nrOrcamento"), linhas_.at(r).lancamento.toInt());
            q.open();
            if (!q.eof()) {
                const QString memo = q.campo(QStringLiteral("dsMemo")).asString();
                QStringList partes;
                // At most four pieces of 50 characters: a memo of 120 gives pieces of 50, 50 and
                // 20, and one of 250 shows its first 200.
                for (int i = 0; i < 4 && i * 50 < memo.size(); ++i) partes << memo.mid(i * 50, 50);
                dica = partes.join(QLatin1Char('\r'));
            }
        } catch (const std::exception&) {
        }
        // Also set when there was no memo or the query failed, so the text of the previous
        // pre-sale does not linger. A failure here is not reported, and the items are still loaded
        // below.
        DBGrid1->setToolTip(dica);
    }
    EdtConsulta->selectAll();
    EdtConsulta->setFocus();
    mostrarItens();
}

// Delivers the number of the current row according to the kind of list and the tab in front, then
// closes with accept(). With no current row the number is empty and still follows the same path.
void TConsulta_prevenca::confirmarSelecao() {
    const int r = DBGrid1->currentRow();
    const QString numero = r >= 0 && r < linhas_.size() ? linhas_.at(r).lancamento : QString();
    const bool abaNFe = p_.pgcNFC->currentWidget() == p_.tsNFE;
    // The load runs while the form still shows (the recipient it opens
    // cannot be cancelled meanwhile); the form closes afterwards.
    ProcessaMsg();
    if (tipoConsulta == TTipoConsulta::pedido || tipoConsulta == TTipoConsulta::cupom ||
        tipoConsulta == TTipoConsulta::os) {
        if (abaNFe) {
            // On the NF-e tab the number goes to the recipient of the import, if there is one; on
            // the sale tab the main screen loads the launch itself.
            if (p_.destinatarioImportacao) p_.destinatarioImportacao->receberLancamento(numero);
        } else {
            p_.carregarPedidoCupomFiscalSelecionado(numero, 1, QString(), 0);
        }
    } else if (tipoConsulta == TTipoConsulta::prevendaOS ||
               (tipoConsulta == TTipoConsulta::prevenda && RgTipo->itemIndex() == 0)) {
        if (abaNFe) {
            if (p_.destinatarioImportacao) p_.destinatarioImportacao->receberLancamento(numero);
        } else if (tipoConsulta == TTipoConsulta::prevenda) {
            // Fills in the field as if the operator had typed the number, then calls the handler
            // for leaving it, so a pre-sale chosen here is loaded like a typed one. The text has
            // to be there before the handler runs.
            p_.edtPrevendaC->setText(numero);
            p_.edtPrevendaC->selectAll();
            p_.edtPrevendaC->setFocus();
            p_.exitPrevenda();
        }
    }
    // "As lançadas" and "Todas" hand nothing back.
    ProcessaMsg();
    accept();
}

// Gives the search field's keys their meaning while the focus stays in it: the arrows walk through
// the list, Enter and F2 confirm, Esc and F3 leave. Returning true keeps those keys from the
// field; other keys go on to it, and a change of text lists again.
bool TConsulta_prevenca::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == EdtConsulta && evento->type() == QEvent::KeyPress) {
        // Called for each key pressed in the field; the branches that close the form call
        // ProcessaMsg before doing so.
        NaoProcessaMsg();
        const auto* k = static_cast<QKeyEvent*>(evento);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: confirmarSelecao(); return true;
        case Qt::Key_Escape:
            // Esc does more than F3 before closing: on the NF-e tab it clears the launch of the
            // import recipient, and on the sale tab it returns the focus to the product code with
            // its text selected.
            if (p_.pgcNFC->currentWidget() == p_.tsNFE) {
                if (p_.destinatarioImportacao) p_.destinatarioImportacao->limparLancamento();
            } else {
                p_.edtCodigoC->selectAll();
                p_.edtCodigoC->setFocus();
            }
            ProcessaMsg();
            reject();
            return true;
        case Qt::Key_Down: mover(2); return true;
        case Qt::Key_Up: mover(1); return true;
        case Qt::Key_F2: confirmarSelecao(); return true;
        case Qt::Key_F3:
            ProcessaMsg();
            reject();
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}
