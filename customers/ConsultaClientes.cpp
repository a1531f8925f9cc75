/*
 * Builds the customer register's list as one SELECT with bound values, runs it and returns every
 * row as text. montarConsultaClientes needs no connection: it turns a TFiltroClientes into the SQL
 * and the values that go with it. consultarClientes executes that pair and reads each row back by
 * column name, and linhaDoCliente takes the same path for a single code, so its row has the
 * columns and formatting of the list. The two column tables feed the select list, the reading of
 * the rows and the choice of the order, so a column added there reaches all three.
 */
#include "customers/ConsultaClientes.h"

#include "customers/CodigoDigitado.h"

#include "core/DAOEndereco.h"
#include "core/FuncoesConsulta.h"

#include "platform/db/TextoLike.h"

#include "core/Funcoes.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"

namespace {

// `expressao` goes as it stands into the select list and the Order By, and `nome` is the alias the
// row is read back by. Both are joined into the SQL without quoting, so they must stay constants
// of this code, never typed text.
struct ColunaLista {
    const char* expressao;
    const char* nome;
};

// The list's columns: the customer, its address and its settings.
const ColunaLista COLUNAS[] = {
    {"P.cdPessoa", "Codigo"},
    {"P.dsTipoRecebimento", "dsTipoRecebimento"},
    {"P.nmPessoa", "Cliente"},
    {"C.dsLimCredito", "Limite_Credito"},
    {"P.dsEmail", "dsEmail"},
    {"P.dsEmailNfe", "dsEmailNfe"},
    {"C.dsIsento", "dsIsento"},
    {"P.Ser", "Ser"},
    {"P.existir", "Existir"},
    {"P.dsHomePage", "dsHomePage"},
    {"P.dtCadastro", "DtCadastro"},
    {"P.dsUsuario", "dsUsuario"},
    {"P.dtAlteracao", "dtAlteracao"},
    {"C.dsPreVenda", "dsPreVenda"},
    {"C.vlDescVista", "vlDescVista"},
    {"C.vlDescPrazo", "vlDescPrazo"},
    {"P.dsIndIEDest", "dsIndIEDest"},
    {"P.dsAtivo", "DsAtivo"},
    {"P.dsMemo", "dsMemo"},
    {"C.dsPublicoPrivado", "DsPublicoPrivado"},
    {"C.dsExcluir", "Excluir"},
    {"COALESCE(P.vlComissao, 0)", "ComissaoCliente"},
    {"E.nmLogradouro", "Endereco"},
    {"E.dsComplemento", "Complemento"},
    {"C.dsMotivo", "dsMotivo"},
    {"C.dsRestricao", "dsRestricao"},
    {"C.dsAtacado", "dsAtacado"},
    {"C.DSVISTA", "dsVista"},
    {"C.dsLocalizacao", "dsLocalizacao"},
    {"E.dsBairro", "Bairro"},
    {"E.dsCidade", "Cidade"},
    {"E.dsCEP", "CEP"},
    {"C.cdRegiao", "cdRegiao"},
    {"R.dsRegiao", "Regiao"},
    {"E.nrNumero", "nrNumero"},
    {"E.dsUF", "Estado"},
    {"C.cdCodigo", "TipCli"},
    {"C.nrDiaVenc", "nrDiaVenc"},
    {"F.nmRazao", "Outro"},
    {"C.nrDiaVenc2", "nrDiaVenc2"},
    {"C.cdPessoa_1", "cdPessoa_1"},
    {"C.nrCartao", "nrCartao"},
    {"C.cdMatriz", "cdMatriz"},
    {"C.dsFaturaUnica", "dsFaturaUnica"},
    {"C.naoEmiteBoleto", "naoEmiteBoleto"},
};

// These come from the same Cliente alias `C` as the main list, so they need no join of their own;
// they are selected only when the filter asks for contracts.
const ColunaLista COLUNAS_CONTRATO[] = {
    {"C.dsContrato", "Nr_Contrato"}, {"C.dtInicio", "dtInicio"},         {"C.dtFim", "dtFim"},
    {"C.nrVisitas", "nrVisitas"},    {"C.tpStatus", "tpStatus"},         {"C.dsEquipamentos", "dsEquipamentos"},
    {"C.nrRamais", "nrRamais"},      {"C.dsOutros", "dsOutros"},         {"C.cdTecnico", "cdTecnico"},
    {"C.nrObjeto", "nrObjeto"},
};

// Translates an alias to its SQL expression, ignoring case: "cliente" gives P.nmPessoa. Only text
// from the tables is ever returned, so a column name coming from the caller never enters the Order
// By itself. An unknown name gives an empty string, which colunaOrdenavel relies on.
QString expressaoDaColuna(const QString& nome) {
    for (const ColunaLista& c : COLUNAS)
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0) return QString::fromLatin1(c.expressao);
    for (const ColunaLista& c : COLUNAS_CONTRATO)
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0) return QString::fromLatin1(c.expressao);
    return {};
}

} // namespace

// The position of each text is the number of its FiltroCliente value ("CNPJ" is at index 7, as
// Cnpj is 7), so a text may be inserted or moved only together with the enum.
QStringList textosDosFiltrosDeCliente() {
    return {QStringLiteral("Todos"),          QStringLiteral("Código"),     QStringLiteral("Nome"),
            QStringLiteral("Data de Nascimento"), QStringLiteral("Endereço"), QStringLiteral("Bairro"),
            QStringLiteral("N° Telefone"),    QStringLiteral("CNPJ"),       QStringLiteral("CPF"),
            QStringLiteral("Cidade"),         QStringLiteral("Apelido"),    QStringLiteral("Região"),
            QStringLiteral("Sigla Estado"),   QStringLiteral("Razão Social"), QStringLiteral("Cod Vendedor"),
            QStringLiteral("Email"),          QStringLiteral("Data de Cadastro")};
}

// Same names and order as the select list built by montarConsultaClientes for the same
// `contratos`.
QStringList colunasDaListaDeClientes(bool contratos) {
    QStringList nomes;
    for (const ColunaLista& c : COLUNAS) nomes << QString::fromLatin1(c.nome);
    if (contratos)
        for (const ColunaLista& c : COLUNAS_CONTRATO) nomes << QString::fromLatin1(c.nome);
    return nomes;
}

// Refuses unknown names as well as the memo; montarConsultaClientes then orders by "Cliente"
// instead.
bool colunaOrdenavel(const QString& coluna) {
    return !expressaoDaColuna(coluna).isEmpty() && coluna.compare(QLatin1String("dsMemo"), Qt::CaseInsensitive) != 0;
}

// Conditions are appended one after another, each ending in a blank so that the next can follow,
// and each parameter is added to `valores` beside the condition that names it. The marks in
// braces, such as {NOLOCK} and {ESCAPE}, stay in the returned text.
TConsultaMontada montarConsultaClientes(const TFiltroClientes& f) {
    TConsultaMontada m;
    QStringList colunas;
    for (const ColunaLista& c : COLUNAS)
        colunas << QString::fromLatin1(c.expressao) + QStringLiteral(" as ") + QString::fromLatin1(c.nome);
    if (f.contratos)
        for (const ColunaLista& c : COLUNAS_CONTRATO)
            colunas << QString::fromLatin1(c.expressao) + QStringLiteral(" as ") + QString::fromLatin1(c.nome);

    // The inner join leaves out a Pessoa without a Cliente row. The left joins keep customers that
    // lack an address, a region or either of the person tables; a customer with two Endereco rows
    // comes out as two rows.
    QString sql = QStringLiteral("Select ") + colunas.join(QStringLiteral(", ")) +
                  QStringLiteral(" From Pessoa P {NOLOCK} "
                                 "Inner Join Cliente C {NOLOCK} On C.cdPessoa = P.cdPessoa "
                                 "Left Join Endereco E {NOLOCK} On E.cdPessoa = P.cdPessoa "
                                 "Left Join P_Juridica F {NOLOCK} On F.cdPessoa = P.cdPessoa "
                                 "Left Join P_Fisica PF {NOLOCK} On PF.cdPessoa = P.cdPessoa "
                                 "Left Join Regiao R {NOLOCK} On R.cdRegiao = C.cdRegiao "
                                 "Where UPPER(RTRIM(P.Ser)) = 'C' ");
    // The marks compare as every flag does (core/ComparacaoCodigos.h):
    // another program may write 's' or 'N '.
    if (f.tipoPessoa == 1) sql += QStringLiteral("and UPPER(RTRIM(P.existir)) = 'F' ");
    else if (f.tipoPessoa == 2) sql += QStringLiteral("and UPPER(RTRIM(P.existir)) = 'J' ");
    // 's' set, 'n' and NULL not.
    if (f.situacao == 1) sql += QStringLiteral("and UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) = 'S' ");
    else if (f.situacao == 2) sql += QStringLiteral("and UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) <> 'S' ");
    // Without the COALESCE a NULL mark would make the `<> 'S'` comparison unknown, and the
    // customer would appear under neither choice. 0 adds no condition.
    if (f.atacado == 1) sql += QStringLiteral("and UPPER(RTRIM(COALESCE(C.dsAtacado, 'N'))) = 'S' ");
    else if (f.atacado == 2) sql += QStringLiteral("and UPPER(RTRIM(COALESCE(C.dsAtacado, 'N'))) <> 'S' ");
    if (f.somenteCodigo > 0) {
        sql += QStringLiteral("and P.cdPessoa = :CODIGO ");
        m.valores << qMakePair(QStringLiteral("CODIGO"), QVariant(f.somenteCodigo));
    }
    // A flag of its own, so that type 0 can be searched for too, rather than meaning "any type".
    if (f.porTipo) {
        sql += QStringLiteral("and C.cdCodigo = :TIPO ");
        m.valores << qMakePair(QStringLiteral("TIPO"), QVariant(f.codigoTipo));
    }

    // The typed text stands for itself ("%", "_" and "[" too), followed by
    // the "%" of the search; "%" alone, the form's opening text, lists all.
    const QString texto = f.texto == QLatin1String("%") ? f.texto : db::likeComecaCom(f.texto);
    // Adds one LIKE condition and binds its text as TEXTO; the switch below uses that name once
    // per query. `maiusculas` must go with a condition that puts the column in {MAIUSCULAS}, since
    // both sides have to be in capitals to match. `semPontuacao` is for columns reduced to their
    // digits: "12.345-6" is searched as "123456" followed by "%".
    auto comTexto = [&](const QString& condicao, bool maiusculas, bool semPontuacao = false) {
        sql += condicao;
        QString t = texto;
        // The marks are taken from the text as typed, before escaping, and the pattern is made
        // afresh. A lone "%" must skip this, or it would be escaped and stand for a percent sign
        // instead of listing all.
        if (semPontuacao && t != QLatin1String("%")) {
            QString digitado = f.texto;
            for (const char* c : {".", "-", "/", " "}) digitado.remove(QLatin1String(c));
            t = db::likeComecaCom(digitado);
        }
        m.valores << qMakePair(QStringLiteral("TEXTO"), QVariant(maiusculas ? t.toUpper() : t));
    };
    auto periodo = [&](const QString& coluna) {
        // Both days whole: from the first day's start to before the day after the last.
        sql += QStringLiteral("and ") + coluna + QStringLiteral(" >= :DTINICIO and ") + coluna +
               QStringLiteral(" < :DTFIM ");
        m.valores << qMakePair(QStringLiteral("DTINICIO"), QVariant(f.dataInicial));
        // With 31/03 as the last day the limit is 01/04, so a record stamped 31/03 at 18:40 is
        // still included; comparing up to 31/03 itself would stop at its midnight.
        m.valores << qMakePair(QStringLiteral("DTFIM"), QVariant(f.dataFinal.addDays(1)));
    };
    // At most one condition is added here, on top of those above. The date filters ignore `texto`,
    // and the others ignore the two dates.
    switch (f.filtro) {
    case FiltroCliente::Todos: break;
    case FiltroCliente::Codigo:
        // The number is compared as text, so "12" finds 12, 120 and 1234. comTexto does not serve
        // here because it keeps the text as typed: " 012 " has to become "12" first, as no stored
        // number begins with a zero or a blank.
        sql += QStringLiteral("and CAST(P.cdPessoa AS VARCHAR(20)) Like :TEXTO {ESCAPE} ");
        m.valores << qMakePair(QStringLiteral("TEXTO"),
                               QVariant(f.texto == QLatin1String("%") ? f.texto : db::likeComecaCom(inicioDoCodigoDigitado(f.texto))));
        break;
    case FiltroCliente::Nome: comTexto(QStringLiteral("and {MAIUSCULAS}(P.nmPessoa) Like :TEXTO {ESCAPE} "), true); break;
    case FiltroCliente::DataNascimento: periodo(QStringLiteral("PF.dtNascimento")); break;
    case FiltroCliente::Endereco: comTexto(QStringLiteral("and {MAIUSCULAS}(E.nmLogradouro) Like :TEXTO {ESCAPE} "), true); break;
    case FiltroCliente::Bairro: comTexto(QStringLiteral("and {MAIUSCULAS}(E.dsBairro) Like :TEXTO {ESCAPE} "), true); break;
    // Exists rather than a join, so a customer with two matching telephones is not listed twice.
    case FiltroCliente::Telefone:
        // "%" alone also lists the customers without a telephone.
        if (f.texto != QLatin1String("%"))
            comTexto(QStringLiteral("and Exists (Select 1 From Telefone T {NOLOCK} Where T.cdPessoa = P.cdPessoa "
                                    "and COALESCE(T.nmTelefone, '') Like :TEXTO {ESCAPE}) "),
                     false);
        break;
    // CPF and CNPJ by their digits, stored or typed with punctuation or not.
    case FiltroCliente::Cnpj:
        comTexto(QStringLiteral("and ") + digitosDaColuna(QStringLiteral("F.CGC")) +
                     QStringLiteral(" Like :TEXTO {ESCAPE} "),
                 false, true);
        break;
    case FiltroCliente::Cpf:
        comTexto(QStringLiteral("and ") + digitosDaColuna(QStringLiteral("PF.dsCPF")) +
                     QStringLiteral(" Like :TEXTO {ESCAPE} "),
                 false, true);
        break;
    case FiltroCliente::Cidade: comTexto(QStringLiteral("and {MAIUSCULAS}(E.dsCidade) Like :TEXTO {ESCAPE} "), true); break;
    // The column depends on the kind of person: 'F' looks in P_Fisica, and anything else, NULL
    // included, in P_Juridica.
    case FiltroCliente::Apelido:
        comTexto(QStringLiteral("and {MAIUSCULAS}(CASE WHEN UPPER(RTRIM(P.existir)) = 'F' THEN PF.dsNaturalidade ELSE "
                                "F.nmContato END) Like :TEXTO {ESCAPE} "),
                 true);
        break;
    case FiltroCliente::Regiao: comTexto(QStringLiteral("and {MAIUSCULAS}(R.dsRegiao) Like :TEXTO {ESCAPE} "), true); break;
    case FiltroCliente::SiglaEstado: comTexto(QStringLiteral("and {MAIUSCULAS}(E.dsUF) Like :TEXTO {ESCAPE} "), true); break;
    case FiltroCliente::RazaoSocial: comTexto(QStringLiteral("and {MAIUSCULAS}(F.nmRazao) Like :TEXTO {ESCAPE} "), true); break;
    case FiltroCliente::CodVendedor:
        // The code as typed, without a "%" after it: only that seller.
        sql += QStringLiteral("and CAST(C.cdPessoa_1 AS VARCHAR(10)) Like :VENDEDOR {ESCAPE} ");
        // "012" becomes "12" and finds seller 12 but not 120. The escaping matters for text that
        // is no code, which comes back as typed: an unescaped "1_" would match every seller from
        // 10 to 19.
        m.valores << qMakePair(QStringLiteral("VENDEDOR"), QVariant(db::escaparLike(inicioDoCodigoDigitado(f.texto))));
        break;
    case FiltroCliente::Email: comTexto(QStringLiteral("and {MAIUSCULAS}(P.dsEmail) Like :TEXTO {ESCAPE} "), true); break;
    case FiltroCliente::DataCadastro: periodo(QStringLiteral("P.dtCadastro")); break;
    }

    // The order: the clicked column, else the filter's own.
    QString ordem;
    // Always a column that can be ordered by, so the expression looked up from it below is never
    // empty.
    const QString coluna = colunaOrdenavel(f.coluna) ? f.coluna : QStringLiteral("Cliente");
    if (f.ordenarPorColuna) {
        ordem = expressaoDaColuna(coluna);
    } else {
        switch (f.filtro) {
        // Follows `coluna` even when no title was clicked; its default, "Cliente", orders by name.
        case FiltroCliente::Todos: ordem = expressaoDaColuna(coluna); break;
        case FiltroCliente::Codigo: ordem = QStringLiteral("P.cdPessoa"); break;
        case FiltroCliente::Endereco: ordem = QStringLiteral("E.nmLogradouro, P.nmPessoa"); break;
        case FiltroCliente::Bairro: ordem = QStringLiteral("E.dsBairro, E.dsUF"); break;
        case FiltroCliente::Apelido: ordem = QStringLiteral("F.nmRazao, P.nmPessoa"); break;
        case FiltroCliente::SiglaEstado: ordem = QStringLiteral("E.dsUF, P.nmPessoa"); break;
        // No order of their own: `ordem` stays empty and the engine decides how the rows come.
        case FiltroCliente::RazaoSocial:
        case FiltroCliente::Email:
        case FiltroCliente::DataCadastro: break;
        default: ordem = QStringLiteral("P.nmPessoa"); break;
        }
    }
    // One customer's record: of several address rows the main one first,
    // the one every other reader takes.
    if (f.somenteCodigo > 0)
        ordem += (ordem.isEmpty() ? QString() : QStringLiteral(", ")) +
                 TDAOEndereco::ordemEnderecoPrincipal(QStringLiteral("E"));
    // A bare "Order By" with nothing after it would be a syntax error.
    if (!ordem.isEmpty()) sql += QStringLiteral("Order By ") + ordem;
    m.sql = sql;
    return m;
}

// Reads the whole result into memory, in the query's order; no match gives an empty vector.
std::vector<TLinhaCliente> consultarClientes(db::Conexao& conexao, const TFiltroClientes& filtro) {
    const TConsultaMontada m = montarConsultaClientes(filtro);
    db::Query q(conexao);
    q.setSQL(m.sql);
    // The date limits set by `periodo` are bound as QDate, every other value as the variant it is.
    for (const auto& [nome, valor] : m.valores) {
        if (valor.typeId() == QMetaType::QDate) q.param(nome, valor.toDate());
        else q.param(nome, valor);
    }
    q.open();
    // Must use the same `contratos` as the query, or names would be read that were not selected.
    const QStringList nomes = colunasDaListaDeClientes(filtro.contratos);
    std::vector<TLinhaCliente> linhas;
    for (; !q.eof(); q.next()) {
        TLinhaCliente l;
        for (const QString& n : nomes) {
            // Amounts with the decimal comma whatever the engine gives.
            // The limit is money, read on its exact decimal; the rest are rates.
            const bool limite = n == QLatin1String("Limite_Credito");
            const bool valor = n == QLatin1String("vlDescVista") || n == QLatin1String("vlDescPrazo") ||
                               n == QLatin1String("ComissaoCliente");
            // NULL is tested before the number formats, so a customer without a limit stays
            // distinct from one whose limit is 0. ComissaoCliente never takes that branch, as its
            // expression already turns NULL into 0.
            const db::Campo c = q.campo(n);
            // Keys are stored in lower case because TLinhaCliente::valor lowers the name it is
            // asked for.
            l.valores.insert(n.toLower(), c.isNull()  ? c.asString().trimmed()
                                          : limite   ? decimal::textoSemZeros(c.asCurrency())
                                          : valor    ? floatParaTexto(c.asFloat())
                                                     : c.asString().trimmed());
        }
        linhas.push_back(std::move(l));
    }
    return linhas;
}

std::optional<TLinhaCliente> linhaDoCliente(db::Conexao& conexao, int cdPessoa, bool contratos) {
    TFiltroClientes f;
    f.filtro = FiltroCliente::Todos;
    f.contratos = contratos;
    f.somenteCodigo = cdPessoa;
    std::vector<TLinhaCliente> linhas = consultarClientes(conexao, f);
    if (linhas.empty()) return std::nullopt;
    // Several address rows give several rows here. They share the customer's name, the first
    // ordering key, so the address order decides and the front row carries the main address.
    return std::move(linhas.front());
}
