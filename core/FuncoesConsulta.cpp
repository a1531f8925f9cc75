/*
 * Runs the queries behind the screens: look-ups of people and settings, filling of combos and
 * lists, and the open bills of a launch. A look-up opens its own query and returns one value,
 * while the fillers take a query the caller has prepared, open it, walk its rows and close it.
 * Combos are filled under EstadoDoCombo, which silences their signals and settles selection and
 * text at the end. The one state kept between calls is the installed duplicata report, which
 * mostrarRelatorioDuplicatas uses when there is one.
 */
#include "core/FuncoesConsulta.h"
#include "core/ComparacaoCodigos.h"

#include "core/PartesLancamento.h"
#include "core/PartesParcela.h"
#include "platform/ui/Mensagem.h"
#include "platform/db/LinhaConfiguracao.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>

namespace {

// Keeps ASCII digits only; digits of other scripts are dropped, as punctuation is.
QString somenteDigitos(const QString& texto) {
    QString d;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') d += c;
    return d;
}

// Text of the first column of a query with one row at most.
QString primeiroTexto(db::Conexao& conexao, const QString& sql, const QString& nomeCampo) {
    db::Query q(conexao);
    q.setSQL(sql);
    q.open();
    return q.campo(nomeCampo).asString();
}

// Leaves a filled combo as the original list controls were: no item selected,
// the text typed in an editable one kept.
class EstadoDoCombo {
public:
    // Must be built before the combo is cleared, because the typed text is saved here. Signals
    // stay blocked until the destructor, so handlers do not run for each change made by the fill.
    explicit EstadoDoCombo(QComboBox* c) : c_(c), texto_(c->isEditable() ? c->currentText() : QString()) {
        c_->blockSignals(true);
    }
    ~EstadoDoCombo() {
        // The order matters: an editable combo loses its text when the index goes to -1, so the
        // saved text is put back afterwards. Signals return last, which keeps both changes silent.
        // Being a destructor, this also runs when the query throws.
        c_->setCurrentIndex(-1);
        if (c_->isEditable()) c_->setEditText(texto_);
        c_->blockSignals(false);
    }
    // The fill found nothing: the combo ends empty, text included.
    void esvaziarTexto() { texto_.clear(); }
    // A copy would restore the combo and unblock its signals a second time, so copying is ruled
    // out.
    EstadoDoCombo(const EstadoDoCombo&) = delete;
    EstadoDoCombo& operator=(const EstadoDoCombo&) = delete;

private:
    // Not owned; the combo must outlive this object.
    QComboBox* c_;
    QString texto_;
};

void adicionarItem(QListWidget* lista, const QString& texto) {
    // Building the item with the list as parent appends it and hands its ownership to the list.
    auto* item = new QListWidgetItem(texto, lista);
    if (eListaDeMarcacao(lista)) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws the check box only once the item has a check state, so the flag alone would not
        // be enough.
        item->setCheckState(Qt::Unchecked);
    }
}

QString juntarColunas(const db::Query& q, int n) {
    QStringList partes;
    for (int i = 0; i < n; ++i) partes << q.campo(i).asString();
    return partes.join(QStringLiteral(" | "));
}

// Runs the query and hands the text of every row to `adicionar`, after
// `esvaziar` (called only when there are rows). Returns whether there were rows.
template <class Esvaziar, class Adicionar>
bool preencherComColunas(db::Query& q, int n, Esvaziar&& esvaziar, Adicionar&& adicionar) {
    q.open();
    const bool temLinhas = !q.eof();
    if (temLinhas) {
        // A request for more columns than the query returns is cut down: n = 3 on a two-column
        // query gives "a | b".
        n = std::min(n, q.quantidadeDeCampos());
        esvaziar();
        for (; !q.eof(); q.next()) adicionar(juntarColunas(q, n));
    }
    q.close();
    return temLinhas;
}

// Not owned. Null until definirRelatorioDuplicatas installs a report.
IRelatorioDuplicatas* relatorioDuplicatas = nullptr;

} // namespace

// --- look-ups ----------------------------------------------------------------

bool isLivraria(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("livraria")));
    q.open();
    return q.campo(QStringLiteral("livraria")).asBoolean();
}

bool usaSequenciaPainel(const QString& cnpj, const QStringList& cnpjs) {
    const QString procurado = somenteDigitos(cnpj);
    // Without this test, a blank cnpj would match any entry of the list that has no digits either.
    if (procurado.isEmpty()) return false;
    for (const QString& c : cnpjs)
        if (somenteDigitos(c) == procurado) return true;
    return false;
}

QString retornarPlacaSerieObjeto(db::Conexao& conexao, int nrOrcamento) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("select Obj.dsNumSeriePlaca from Objeto Obj {NOLOCK} "
                            "inner join orcamento O {NOLOCK} on Obj.nrObjeto = O.nrObjeto "
                            "where O.nrOrcamento = :nrOrcamento"));
    q.param(QStringLiteral("nrOrcamento"), nrOrcamento);
    q.open();
    return q.campo(QStringLiteral("dsNumSeriePlaca")).asString();
}

QString pegaNomeBancoDados(const QString& stringConexao, const QString& pastaBase, int tempoDeComando) {
    constexpr int SEM_TEMPO_DE_COMANDO_MS = 30000;
    db::Conexao propria(QStringLiteral("NomeBanco"));
    // A time of zero or less is replaced by 30000 ms. Everything is set on this separate
    // connection before it opens, and the program's own connection is not touched.
    propria.definirTempoDeComando(tempoDeComando > 0 ? tempoDeComando : SEM_TEMPO_DE_COMANDO_MS);
    propria.definirPastaBase(pastaBase);
    propria.definirStringConexao(stringConexao);
    propria.abrir();
    QString nome = primeiroTexto(propria, propria.dialeto().sqlNomeBanco(), QStringLiteral("DataBaseName"));
    propria.fechar();
    return nome;
}

QDateTime pegaDataHoraBanco(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(conexao.dialeto().sqlDataHoraServidor());
    q.open();
    return q.campo(QStringLiteral("datahora")).asDateTime();
}

bool clienteTemNFeNoMes(db::Conexao& conexao, int cdPessoa) {
    // The month is that of the database server, so a wrong clock on this machine does not change
    // the answer.
    const QDate hoje = pegaDataHoraBanco(conexao).date();
    const QDate primeiroDia(hoje.year(), hoje.month(), 1);
    // The month as [first day 00:00, first day of the next month 00:00): an end
    // at 23:59:59.999 would round up to the next day in a SQL Server datetime.
    const QDate inicio = primeiroDia;
    // addMonths also carries the year: for 1 December 2024 the end is 1 January 2025.
    const QDate fim = primeiroDia.addMonths(1);

    db::Query q(conexao);
    // Launch types of status C are tested by issue date and those of status D by dt_efefiva_e_s,
    // both against the same two limits. One matching row is enough, as only its existence is used.
    q.setSQL(QStringLiteral(
        "select {TOP 1} L.cdPessoa from lancto L {NOLOCK} "
        "inner join tplancto T {NOLOCK} on T.cdtipo = L.cdtipo "
        "where ") + codigoSql(QStringLiteral("L.dsmodelo"), {"55"}) + QStringLiteral(" and L.cdpessoa = :cdPessoa "
        "and ((") + statusSql(QStringLiteral("T.dsstatus"), {"C"}) + QStringLiteral(" and L.dtemissao >= :inicio and L.dtemissao < :fim) "
        "or (") + statusSql(QStringLiteral("T.dsstatus"), {"D"}) + QStringLiteral(" and L.dt_efefiva_e_s >= :inicio and L.dt_efefiva_e_s < :fim)) {LIMIT 1}"));
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.param(QStringLiteral("inicio"), inicio);
    q.param(QStringLiteral("fim"), fim);
    q.open();
    return !q.eof();
}

QString digitosDaColuna(const QString& coluna) {
    // Strips dots, hyphens, slashes and blanks inside the SQL, so a stored "123.456.789-09"
    // compares equal to "12345678909". The column goes into the statement as it is and cannot be a
    // bound parameter: pass a column name written in the code, not typed text.
    return QStringLiteral("REPLACE(REPLACE(REPLACE(REPLACE(%1,'.',''),'-',''),'/',''),' ','')").arg(coluna);
}

QString buscarClientePeloCpfCnpj(db::Conexao& conexao, const QString& cpfCnpj) {
    // CPF or CNPJ is told by the digits, so a formatted CPF ("123.456.789-09",
    // 14 characters) is still looked up as a CPF.
    const QString digitos = somenteDigitos(cpfCnpj);
    // A document without digits ends here, before any query: it would otherwise match people whose
    // stored document is blank.
    if (digitos.isEmpty()) return {};
    // Exactly 11 digits mean a CPF. Any other count, incomplete numbers included, is searched
    // among the CNPJs.
    const bool cpf = digitos.size() == 11;
    db::Query q(conexao);
    if (cpf)
        q.setSQL(QStringLiteral("select P.nmPessoa, P.cdPessoa from Pessoa P {NOLOCK} "
                                "inner join P_Fisica F {NOLOCK} on F.cdPessoa = P.cdPessoa where ") %
                 codigoSql(QStringLiteral("P.Ser"), {"C"}) % QStringLiteral(" and ") %
                 digitosDaColuna(QStringLiteral("F.dsCPF")) % QStringLiteral(" = :documento"));
    else
        q.setSQL(QStringLiteral("select P.nmPessoa, P.cdPessoa from Pessoa P {NOLOCK} "
                                "inner join P_Juridica J {NOLOCK} on J.cdPessoa = P.cdPessoa where ") %
                 codigoSql(QStringLiteral("P.Ser"), {"C"}) % QStringLiteral(" and ") %
                 digitosDaColuna(QStringLiteral("J.CGC")) % QStringLiteral(" = :documento"));
    q.param(QStringLiteral("documento"), digitos);
    q.open();
    if (q.eof()) return {};
    QString nome = q.campo(QStringLiteral("nmPessoa")).asString();
    // The bar separates name and code in the result, so it is taken out of the name: "Ana|Lima"
    // with code 7 gives "AnaLima|7".
    nome.remove(QLatin1Char('|'));
    return nome % QLatin1Char('|') % q.campo(QStringLiteral("cdPessoa")).asString();
}

QString buscarClientePeloCodigo(db::Conexao& conexao, int codigo) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select P.cdPessoa,P.nmPessoa From Pessoa P {NOLOCK} Where P.cdPessoa = :CODIGOCLIENTE"));
    q.param(QStringLiteral("CODIGOCLIENTE"), codigo);
    q.open();
    // The code comes first here, the reverse of buscarClientePeloCpfCnpj, and bars in the name are
    // kept. Split the result at its first bar.
    return q.campo(QStringLiteral("cdPessoa")).asString() % QLatin1Char('|') %
           q.campo(QStringLiteral("nmPessoa")).asString();
}

QString retornarNomePessoa(db::Conexao& conexao, const QString& codigo) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select nmPessoa From Pessoa {NOLOCK} Where cdpessoa = :CODIGO"));
    // The code is bound as text, without the blanks around it.
    q.param(QStringLiteral("CODIGO"), codigo.trimmed());
    q.open();
    return q.campo(QStringLiteral("nmPessoa")).asString();
}

double retornarPorcentagemDesconto(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("dsPorcDesconto")));
    q.open();
    return q.campo(QStringLiteral("dsPorcDesconto")).asFloat();
}

QString retornarNomeEmpresa(db::Conexao& conexao) {
    return primeiroTexto(conexao, db::sqlConfiguracao(QStringLiteral("nmEmpresa")),
                         QStringLiteral("nmEmpresa"));
}

// --- lists -------------------------------------------------------------------

void tornarListaDeMarcacao(QListWidget* lista) { lista->setProperty(PROPRIEDADE_LISTA_DE_MARCACAO, true); }

bool eListaDeMarcacao(const QListWidget* lista) {
    // A list that was never marked has no such property, which reads as false. adicionarItem asks
    // this for each new item, so a list has to be marked before it is filled; items already there
    // do not gain a check box.
    return lista->property(PROPRIEDADE_LISTA_DE_MARCACAO).toBool();
}

bool preencherListaComConsulta(db::Query& consulta, QComboBox* combo) {
    // Declared before clear() so that the typed text is saved first. That text comes back even
    // when the query has no rows, unlike in preencherListaComColunas.
    EstadoDoCombo estado(combo);
    combo->clear();
    consulta.open();
    const bool temLinhas = !consulta.eof();
    for (; !consulta.eof(); consulta.next()) combo->addItem(consulta.campo(0).asString());
    consulta.close();
    return temLinhas;
}

bool preencherListaComConsulta(db::Query& consulta, QListWidget* lista) {
    // The old items go before the query opens, so an empty result leaves an empty list. The column
    // version for lists keeps them in that case.
    lista->clear();
    consulta.open();
    const bool temLinhas = !consulta.eof();
    for (; !consulta.eof(); consulta.next()) adicionarItem(lista, consulta.campo(0).asString());
    consulta.close();
    return temLinhas;
}

bool preencherListaComColunas(db::Query& consulta, QComboBox* combo, int n) {
    EstadoDoCombo estado(combo);
    const bool temLinhas = preencherComColunas(
        consulta, n, [combo] { combo->clear(); }, [combo](const QString& t) { combo->addItem(t); });
    // With no rows the emptying callback was never called, so the old items are still there and
    // are removed here. The saved text is dropped too, or the destructor of estado would put it
    // back.
    if (!temLinhas) {
        combo->clear();
        estado.esvaziarTexto();
    }
    return temLinhas;
}

bool preencherListaComColunas(db::Query& consulta, QListWidget* lista, int n) {
    // When the query has no rows the list keeps its former items; the false returned is the only
    // sign of it.
    return preencherComColunas(
        consulta, n, [lista] { lista->clear(); }, [lista](const QString& t) { adicionarItem(lista, t); });
}

void preencherComboFuncionarios(db::Conexao& conexao, QComboBox* combo, bool somenteVendedores) {
    db::Query q(conexao);
    // The inner joins leave out people without a Funcionario row or a matching Cargo, even when
    // every role is wanted. Only rows of Ser U with dsAtivo on are taken.
    QString sql = QStringLiteral("Select P.nmPessoa, P.cdPessoa From Pessoa P {NOLOCK} "
                                 "Inner Join Funcionario F {NOLOCK} on F.cdPessoa = P.cdPessoa "
                                 "Inner Join Cargo C {NOLOCK} on C.cdCargo = F.cdCargo "
                                 "Where ") + codigoSql(QStringLiteral("P.Ser"), {"U"}) + QStringLiteral(" and ") +
                  marcaLigadaSql(QStringLiteral("P.dsAtivo")) + QLatin1Char(' ');
    // The role name is compared in capitals and without trailing blanks, so "Vendedor " counts as
    // VENDEDOR.
    if (somenteVendedores)
        sql += QStringLiteral("and UPPER(RTRIM(C.nmCargo)) in (:cargo1, :cargo2, :cargo3, :cargo4) ");
    sql += QStringLiteral("Order By P.nmPessoa");
    q.setSQL(sql);
    // The four parameters are bound under the same condition that put them into the SQL; the two
    // tests must change together.
    if (somenteVendedores) {
        q.param(QStringLiteral("cargo1"), QStringLiteral("VENDEDOR"));
        q.param(QStringLiteral("cargo2"), QStringLiteral("CAIXA"));
        q.param(QStringLiteral("cargo3"), QStringLiteral("OPERADOR DE CAIXA"));
        q.param(QStringLiteral("cargo4"), QStringLiteral("ATENDENTE"));
    }
    // Items read "name | code", in the order of the two selected columns.
    preencherListaComColunas(q, combo, 2);
}

// --- duplicata report ----------------------------------------------------------

// The bills in the order of the launch's instalments on every engine
// (parcela::ordemDaParcela): a row another program left without a number
// after those that carry it, two of one number by their documents.
QString IRelatorioDuplicatas::sqlParcelasEmAberto() {
    // Whoever runs this binds :cdPessoa, :STATUS and :LANCTO. Instalment and launch are joined by
    // number, person and status together, so a launch that shares only the number is not mixed in.
    // A row counts as open when it has no payment date and an amount due above zero. The launch's
    // total is repeated on each instalment row.
    return QStringLiteral("select P.dsLancamento, P.cdPessoa, P.dsDocumento, ") + parcela::saldo(QStringLiteral("P")) +
           QStringLiteral(" as vlValor, P.dtVencimento, P.dsObservacao, ") +
           lancamento::valorComAcrescimoEDesconto(QStringLiteral("L")) + QStringLiteral(" as total "
        "from Parcela P {NOLOCK} "
        "inner join Lancto L {NOLOCK} on L.dsLancamento = P.dsLancamento and L.cdPessoa = P.cdPessoa "
        "and L.dsStatus = P.dsStatus "
        "where P.cdPessoa = :cdPessoa and L.dsStatus = :STATUS and L.dsLancamento = :LANCTO "
        "and P.dtPagamento is null and ") + parcela::devidoAcimaDeZero(QStringLiteral("P")) + QStringLiteral(" and ") +
           lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" order by ") +
           parcela::ordemDaParcela(QStringLiteral("P"));
}

IRelatorioDuplicatas* definirRelatorioDuplicatas(IRelatorioDuplicatas* relatorio) {
    // The previous report is returned so the caller can put it back later. Passing null uninstalls
    // the current one, after which mostrarRelatorioDuplicatas shows its notice instead. The caller
    // keeps ownership and must replace a report before destroying it.
    IRelatorioDuplicatas* anterior = relatorioDuplicatas;
    relatorioDuplicatas = relatorio;
    return anterior;
}

void mostrarRelatorioDuplicatas(int cdPessoa, const QString& lancto, const QString& status) {
    if (relatorioDuplicatas) {
        relatorioDuplicatas->mostrar(cdPessoa, lancto, status);
        return;
    }
    ui::mostrar({QStringLiteral("Rotina não disponível nesta versão."), QStringLiteral("Aviso"), ui::Icone::Aviso,
                 ui::Botoes::Ok, ui::Resposta::Ok});
}

QString recusaTextoDePesquisa(const QString& texto, int tamanhoMaximo) {
    // An empty result means the text is accepted; otherwise it is the message for the user. This
    // test comes first, so a text with both problems gets this message.
    if (texto.contains(QChar(u'\0')))
        return QStringLiteral("O texto da pesquisa contém um caractere inválido. Digite a pesquisa novamente.");
    // A text of exactly tamanhoMaximo passes: with a limit of 50, 50 is accepted and 51 refused.
    // The size counts UTF-16 units, so an emoji outside the basic plane counts as two.
    if (texto.size() > tamanhoMaximo)
        return QStringLiteral("O texto da pesquisa tem mais de %1 caracteres. Digite um texto menor.").arg(tamanhoMaximo);
    return {};
}
