/*
 * Looks up customers, sellers, pre-sales and people in the shop database, checks CPF/CNPJ numbers
 * and builds the recipient record of a fiscal note. The look-ups run SELECT statements on the
 * caller's connection, and a row that is not found comes back as a neutral value rather than an
 * error. montarDestinatario is the main path: it reads the person, customer, address and telephone
 * rows, calls three of the small look-ups, applies the tax and seller rules in order and hands the
 * result to TDestinatario2G. pesquisarPessoas stands apart and serves a search by typed text; it
 * throws when that text is refused. The flag, code and digit helpers at the top keep the reading
 * of loosely stored text the same throughout.
 */
#include "customers/Destinatario.h"

#include "core/ComparacaoCodigos.h"
#include "core/DAOEndereco.h"
#include "core/DAOTelefone.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/PerfilInstalacao.h"
#include "fiscal/DestinatarioNFe.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/db/TextoLike.h"

namespace {

// Flags compare as the shop's database does: case and trailing blanks aside.
bool flagIgual(const QString& valor, const char* flag) {
    // Only trailing blanks go, so "s " equals "S" but " S" does not. An empty value matches none
    // of the flags asked for here, so a blank column reads as "not set".
    QString t = valor;
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t.compare(QLatin1String(flag), Qt::CaseInsensitive) == 0;
}

// A code typed or kept as text, read as a number; false when it is not one.
bool lerCodigo(const QString& texto, int& codigo) {
    bool ok = false;
    // toInt takes the whole trimmed text or fails: " 42 " gives 42, while "42x" and an empty text
    // give false and leave 0 in codigo. Callers must test the result, since 0 may also have been
    // typed.
    codigo = texto.trimmed().toInt(&ok);
    return ok;
}

// A field the note carries as digits only (CEP, telephone, state
// registration), as another program may store it (masked, with blanks): its
// digits, then cut to the note's width, so the mask takes no digit's place.
QString digitosNaLargura(const QString& gravado, int largura) {
    // The order matters: "01310-100" at width 8 gives "01310100", whereas cutting first would
    // leave "01310-10" and lose the last digit.
    return retornarSomenteNumeros(gravado).trimmed().left(largura);
}

} // namespace

// --- CPF / CNPJ -------------------------------------------------------------------

bool ValidaCpfCnpj(const QString& texto) {
    bool numero = false;
    // The numeric reading refuses empty text, words and a number made only of zeros before the
    // length is looked at.
    const double valor = textoParaFloat(texto, &numero);
    if (!numero || valor <= 0) return false;
    const int tamanho = static_cast<int>(texto.size());
    if (tamanho != 11 && tamanho != 14) return false;
    // A number written with a sign, blanks or a comma has no check digits to
    // compare: it is refused rather than looked at digit by digit.
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    // Both documents end in two check digits, so 11 characters leave a base of 9 and 14 leave 12.
    // The digits are worked out again from that base, and the full number must equal the text
    // given.
    const int base = tamanho == 11 ? 9 : 12;
    return calcularDigitosCpfCnpj(texto.left(base)) == texto;
}

// --- look-ups ------------------------------------------------------------------------

ConsumidorPadrao buscarConsumidorPadrao(db::Conexao& conexao) {
    db::Query q(conexao);
    // The name may hold CONSUMIDOR anywhere, so several active customers can match; ordering by
    // cdPessoa makes the lowest code win each time. With codes 7 and 31 both matching, 7 is
    // returned.
    q.setSQL(QStringLiteral("Select {TOP 1} cdPessoa, REPLACE(nmPessoa,'|','') as nmpessoa From Pessoa {NOLOCK} "
                            "Where UPPER(RTRIM(dsAtivo)) = 'S' and UPPER(RTRIM(Ser)) = 'C' "
                            "and UPPER(nmPessoa) like :nome Order By cdPessoa {LIMIT 1}"));
    q.param(QStringLiteral("nome"), QStringLiteral("%CONSUMIDOR%"));
    q.open();
    ConsumidorPadrao c;
    // With no match the caller gets the structure as it was constructed, with neither field
    // filled.
    if (q.eof()) return c;
    c.codigo = q.campo(QStringLiteral("cdPessoa")).asInteger();
    c.nome = q.campo(QStringLiteral("nmpessoa")).asString();
    return c;
}

// True stands for the retail price and false for wholesale. Only a dsAtacado of "S" gives false,
// so a person without a Cliente row is priced as retail.
bool getTipoPreco(db::Conexao& conexao, int codigoCliente) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select dsAtacado from Cliente {NOLOCK} Where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), codigoCliente);
    q.open();
    return q.eof() || !flagIgual(q.campo(QStringLiteral("dsAtacado")).asString(), "S");
}

// The pre-sale number, when there is one, decides alone and codigoPessoa is not read. With person
// "15" and a blank pre-sale the seller comes from customer 15; with pre-sale "300" it comes from
// that row of Orcamento. A pre-sale text that is no number gives 0 and does not fall back to the
// customer.
int getCodigoVendedor(db::Conexao& conexao, const QString& codigoPessoa, const QString& numeroPrevenda) {
    db::Query q(conexao);
    int codigo = 0;
    if (numeroPrevenda.trimmed().isEmpty()) {
        if (!lerCodigo(codigoPessoa, codigo)) return 0;
        // Both statements name their column Vendedor and their parameter parametro, so the binding
        // and reading below serve either one. Keep the two names equal when changing one
        // statement.
        q.setSQL(QStringLiteral("Select cdPessoa_1 as Vendedor From Cliente {NOLOCK} Where cdPessoa = :parametro"));
    } else {
        if (!lerCodigo(numeroPrevenda, codigo)) return 0;
        q.setSQL(QStringLiteral("Select cdPessoa as Vendedor From Orcamento {NOLOCK} Where nrOrcamento = :parametro"));
    }
    q.param(QStringLiteral("parametro"), codigo);
    q.open();
    return q.eof() ? 0 : q.campo(QStringLiteral("Vendedor")).asInteger();
}

// Gives 0 for a missing person, a null column and a text that is no number, so a caller cannot
// tell these cases from a stored 0.
int retornarIndIEDest(db::Conexao& conexao, int codigoPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select dsIndIEDest as Ind From Pessoa {NOLOCK} where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), codigoPessoa);
    q.open();
    if (q.eof() || q.campo(QStringLiteral("Ind")).isNull()) return 0;
    bool ok = false;
    // Read as text and trimmed first, so a value stored with blanks around it still counts as its
    // number.
    const int v = q.campo(QStringLiteral("Ind")).asString().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Reads the same column as getCodigoVendedor does for a customer, but from a code that is already
// a number. montarDestinatario takes the result as a seller only when it is above 0.
int retornarVendedorDoCliente(db::Conexao& conexao, int codigoCliente) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select cdPessoa_1 From Cliente {NOLOCK} Where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), codigoCliente);
    q.open();
    return q.eof() ? 0 : q.campo(QStringLiteral("cdPessoa_1")).asInteger();
}

// The inner join needs both rows: a customer whose cdCodigo has no match in TpCliente gives an
// empty text, just as an unknown customer does.
QString retornarTipoCliente(db::Conexao& conexao, int codigoCliente) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select T.nmTipo From TpCliente T {NOLOCK} "
                            "Inner Join Cliente C {NOLOCK} On T.cdCodigo = C.cdCodigo Where C.cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), codigoCliente);
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("nmTipo")).asString();
}

// The address is returned as stored. montarDestinatario reads the same column itself and tidies
// it, so the two texts may differ.
QString retornarEmailNfe(db::Conexao& conexao, int codigoPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select dsEmailNfe From Pessoa {NOLOCK} Where cdPessoa = :codigo"));
    q.param(QStringLiteral("codigo"), codigoPessoa);
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("dsEmailNfe")).asString();
}

QString retornarMemoPrevenda(db::Conexao& conexao, const QString& numeroPrevenda) {
    int numero = 0;
    // A text that is no number ends here with an empty memo, before a query is made.
    if (!lerCodigo(numeroPrevenda, numero)) return {};
    db::Query q(conexao);
    // Only a pre-sale whose nrObjeto is null or 0 gives up its memo; for another value the result
    // is empty even though the memo row exists.
    q.setSQL(QStringLiteral("Select M.dsMemo from MemoOrcamento M {NOLOCK} "
                            "Inner Join Orcamento O {NOLOCK} on O.nrOrcamento = M.nrOrcamento "
                            "Where COALESCE(O.nrObjeto,0) = 0 and M.nrOrcamento = :numero"));
    q.param(QStringLiteral("numero"), numero);
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("dsMemo")).asString();
}

// nome is written only when the person is found. On false it keeps what the caller had in it, so
// the result must be tested before nome is used.
bool retornarNomeVendedor(db::Conexao& conexao, int codigoVendedor, QString& nome) {
    db::Query q(conexao);
    // Upper-cased here, not by the engine: SQLite's UPPER folds only ASCII letters.
    q.setSQL(QStringLiteral("Select REPLACE(nmPessoa,'|','') as Vendedor From Pessoa {NOLOCK} "
                            "Where cdPessoa = :codigoVendedor"));
    q.param(QStringLiteral("codigoVendedor"), codigoVendedor);
    q.open();
    if (q.eof()) return false;
    nome = q.campo(QStringLiteral("Vendedor")).asString().trimmed().toUpper();
    return true;
}

DadosClienteNFCe buscarDadosClienteNFCe(db::Conexao& conexao, int codigoCliente) {
    DadosClienteNFCe d;
    db::Query q(conexao);
    // The kind of person has to be known first, because the document number lives in P_Fisica or
    // P_Juridica and the main statement is built around one of them. A value of existir other than
    // "F" leads to P_Juridica.
    q.setSQL(QStringLiteral("select existir from Pessoa {NOLOCK} where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), codigoCliente);
    q.open();
    if (q.eof()) return d;
    const bool fisica = flagIgual(q.campo(QStringLiteral("existir")).asString(), "F");
    q.close();

    // A customer is one with a Cliente row or a person marked as one: the
    // sale loads a customer whose Cliente row another program never wrote (or
    // deleted) by his person row, at retail price, and so he is found here.
    const QString documento = fisica ? QStringLiteral("PF.dsCPF") : QStringLiteral("PJ.CGC");
    const QString tabela = fisica ? QStringLiteral("P_Fisica PF") : QStringLiteral("P_Juridica PJ");
    const QString alias = fisica ? QStringLiteral("PF") : QStringLiteral("PJ");
    // The left joins keep a customer who has no Cliente or Endereco row, while the inner join
    // drops a person with no row in the table of his kind. Several addresses give several rows;
    // only the first is read, so the ORDER BY is what picks the main address.
    q.setSQL(QStringLiteral("select P.nmPessoa as nome, ") % documento %
             QStringLiteral(" as CGC, C.dsAtacado, E.nmLogradouro as rua, E.nrNumero as numero, "
                            "E.dsBairro as bairro, E.dsCidade as cidade, E.dsUF as estado from ") %
             tabela % QStringLiteral(" {NOLOCK} inner join Pessoa P {NOLOCK} on P.cdPessoa = ") % alias %
             QStringLiteral(".cdPessoa left join Cliente C {NOLOCK} on C.cdPessoa = ") % alias %
             QStringLiteral(".cdPessoa left join Endereco E {NOLOCK} on E.cdPessoa = ") % alias %
             QStringLiteral(".cdPessoa where ") % alias % QStringLiteral(".cdPessoa = :CODIGO and (C.cdPessoa is not null or ") %
             codigoSql(QStringLiteral("P.Ser"), {"C"}) % QStringLiteral(") order by ") %
             TDAOEndereco::ordemEnderecoPrincipal(QStringLiteral("E")));
    q.param(QStringLiteral("CODIGO"), codigoCliente);
    q.open();
    if (q.eof()) return d;
    // Set only after the second statement has found a row. A person who exists but is not a
    // customer leaves by the return above, without this mark.
    d.encontrado = true;
    d.nome = q.campo(QStringLiteral("nome")).asString();
    d.cgc = q.campo(QStringLiteral("CGC")).asString();
    d.uf = q.campo(QStringLiteral("estado")).asString().trimmed();
    // The separators are fixed text around the fields: RUA A, 10, CENTRO, RECIFE and PE give "RUA
    // A, 10. CENTRO, RECIFE - PE."
    d.endereco = q.campo(QStringLiteral("rua")).asString() % QStringLiteral(", ") %
                 q.campo(QStringLiteral("numero")).asString() % QStringLiteral(". ") %
                 q.campo(QStringLiteral("bairro")).asString() % QStringLiteral(", ") %
                 q.campo(QStringLiteral("cidade")).asString() % QStringLiteral(" - ") % d.uf % QLatin1Char('.');
    d.atacado = flagIgual(q.campo(QStringLiteral("dsAtacado")).asString(), "S");
    return d;
}

// --- the recipient record ------------------------------------------------------------

DestinatarioMontado montarDestinatario(db::Conexao& conexao, const ContextoDestinatario& ctx,
                                       int codigoDestinatario, const QString& cpfCnpj, const QString& destinatario,
                                       const QString& codigoVendedor, const QString& observacao) {
    DestinatarioMontado r;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("SELECT Ser, existir, dsEmailNfe FROM Pessoa {NOLOCK} WHERE cdPessoa = :codigo"));
    q.param(QStringLiteral("codigo"), codigoDestinatario);
    q.open();
    // An unknown person ends the work here, with r as constructed and no recipient built in it.
    if (q.eof()) return r;
    // The fields are copied out now because q is closed and used again for the statements that
    // follow.
    const QString ser = q.campo(QStringLiteral("Ser")).asString();
    const bool fisica = flagIgual(q.campo(QStringLiteral("existir")).asString(), "F");
    QString email = q.campo(QStringLiteral("dsEmailNfe")).asString();
    // Character 31 is a control character, which XML 1.0 does not allow in text.
    email.remove(QChar(31));
    q.close();

    // Only a customer may be refused credit: one that buys for cash only.
    bool comprarNoCrediario = true;
    if (flagIgual(ser, "C")) {
        q.setSQL(QStringLiteral("SELECT DSVISTA, dsIsento FROM Cliente {NOLOCK} WHERE cdPessoa = :codigo"));
        q.param(QStringLiteral("codigo"), codigoDestinatario);
        q.open();
        if (!q.eof()) {
            comprarNoCrediario = !flagIgual(q.campo(QStringLiteral("DSVISTA")).asString(), "S");
            // dsIsento holds "S" or 1 in the shared database: both mean exempt.
            const QString isento = q.campo(QStringLiteral("dsIsento")).asString();
            // The exemption goes on r and not into the recipient record, and it stays unset
            // whenever ctx.nfc is on, whatever the customer's row says.
            r.isentoIcms = !ctx.nfc && (flagIgual(isento, "S") || flagIgual(isento, "1"));
        }
        q.close();
    }

    QString cpf;
    QString cnpj;
    // The length is counted on digits alone, so a masked CPF also counts as 11. The text itself is
    // passed on as received, and one of the two variables stays empty.
    if (fisica && retornarSomenteNumeros(cpfCnpj).trimmed().size() == 11)
        cpf = cpfCnpj;
    else
        cnpj = cpfCnpj;

    const QString codigo = QString::number(codigoDestinatario);
    // A name from an imported XML is kept as it came; otherwise the code goes in front, so person
    // 15 called MARIA becomes "15-MARIA".
    const QString nome = ctx.notaImportadaDoXml ? destinatario : QString(codigo % QLatin1Char('-') % destinatario);

    // The NF-e recipient is taken as a final consumer without registration
    // as well; the sale screen's later rules may change it.
    QString uf = ctx.nfc ? ctx.vEstado : ctx.ufNFe;
    QString ie;
    QString indIEDest = QStringLiteral("9");
    int indFinal = 1;
    if (!ctx.nfc) {
        // Words in the registration vanish here: "ISENTO" has no digits, so ie ends empty and the
        // final-consumer values set above stand.
        ie = digitosNaLargura(ctx.ieNFe, 14);
        if (!ie.isEmpty()) {
            const bool naoContribuinte = retornarIndIEDest(conexao, codigoDestinatario) == 1;
            indIEDest = naoContribuinte ? QStringLiteral("9") : QStringLiteral("1");
            indFinal = naoContribuinte ? 1 : 0;
        }
    }
    // With the shop in PE, a recipient in PE gives 1 and one in SP gives 2. When ctx.nfc is on, uf
    // was copied from vEstado, so the result is 1. The block for "EX" further down replaces it
    // with 3.
    int idDest = uf == ctx.vEstado ? 1 : 2;

    QString xLgr, nro, fone, xBairro, xMun, cMun, cep;
    // Without an address row the address fields stay empty and the record is still built. The
    // state is not taken from this row: uf keeps the value chosen from ctx.
    q.setSQL(QStringLiteral("Select {TOP 1} E.nmLogradouro, E.nrNumero, E.dsBairro, E.dsCidade, "
                            "E.cdMunicipio, E.dsCEP From Endereco E {NOLOCK} "
                            "Where E.cdPessoa = :cliente ORDER BY ") %
             TDAOEndereco::ordemEnderecoPrincipal(QStringLiteral("E")) % QStringLiteral(" {LIMIT 1}"));
    q.param(QStringLiteral("cliente"), codigoDestinatario);
    q.open();
    if (!q.eof()) {
        xLgr = RetiraAcento(q.campo(QStringLiteral("nmLogradouro")).asString());
        nro = q.campo(QStringLiteral("nrNumero")).asString();
        xBairro = RetiraAcento(q.campo(QStringLiteral("dsBairro")).asString());
        xMun = RetiraAcento(q.campo(QStringLiteral("dsCidade")).asString());
        cMun = codigoMunicipioGravado(q.campo(QStringLiteral("cdMunicipio")).asString());
        cep = q.campo(QStringLiteral("dsCEP")).asString();
    }
    q.close();
    // The telephone is the person's, with or without an address row.
    q.setSQL(QStringLiteral("Select {TOP 1} T.nmTelefone From Telefone T {NOLOCK} Where T.cdPessoa = :cliente "
                            "ORDER BY ") %
             TDaoTelefone::ordemTelefonePrincipal(QStringLiteral("T")) % QStringLiteral(" {LIMIT 1}"));
    q.param(QStringLiteral("cliente"), codigoDestinatario);
    q.open();
    if (!q.eof()) fone = q.campo(QStringLiteral("nmTelefone")).asString();
    q.close();

    // This must come after the address has been read and the registration worked out, because it
    // overwrites both. Done earlier, the stored municipality would replace the values a foreign
    // recipient needs.
    if (uf == QLatin1String("EX")) {
        cMun = QStringLiteral("9999999");
        xMun = QStringLiteral("EXTERIOR");
        ie.clear();
        indIEDest = QStringLiteral("9");
        idDest = 3;
    }

    QString tipoDestinatario;
    QString tipoCliente;
    if (ctx.nfc) {
        tipoDestinatario = QStringLiteral("PFSEMIE");
        tipoCliente = retornarTipoCliente(conexao, codigoDestinatario);
    }

    // Three sources, the later one winning: the seller passed in, then the operator, then the
    // customer's own seller. With "5" passed in, operator "8" and customer's seller 12, the result
    // is "12" if both profile options and the operator's conditions hold; if the customer has no
    // seller it stays "8".
    QString vendedor = codigoVendedor;
    if (ctx.perfil.vendedorEhOperador && ctx.nfc && !ctx.prevendaDigitada) vendedor = ctx.codigoOperador;
    // A name holding CONSUMIDOR skips the customer's own seller, so a sale to the generic consumer
    // keeps the one chosen so far.
    if (ctx.perfil.vendedorPadraoDoCliente && !nome.toUpper().contains(QLatin1String("CONSUMIDOR"))) {
        const int padrao = retornarVendedorDoCliente(conexao, codigoDestinatario);
        if (padrao > 0) vendedor = QString::number(padrao);
    }

    email = TiraEspacoDuplo(RetiraAcento(email));

    DadosDestinatario d;
    d.CNPJ = cnpj;
    d.CPF = cpf;
    // The cut comes after the code was put in front, so the prefix uses up part of the width:
    // "15-" leaves 57 characters for the name.
    d.xNome = nome.left(60);
    d.xLgr = xLgr.left(60);
    d.nro = nro;
    d.xBairro = xBairro.left(60);
    d.cMun = cMun.left(7);
    d.xMun = xMun.left(60);
    d.UF = uf.left(2);
    d.CEP = digitosNaLargura(cep, 8);
    d.cPais = QStringLiteral("1058");
    d.xPais = QStringLiteral("Brasil");
    d.fone = digitosNaLargura(fone, 14);
    d.indIEDest = indIEDest;
    d.IE = ie;
    d.eMail = email.left(60);
    d.observacao = observacao;
    d.codigo = codigo;
    d.tipoDestinatario = tipoDestinatario;
    d.tipoCliente = tipoCliente;
    d.codigoVendedor = vendedor;
    d.comprarNoCrediario = comprarNoCrediario;
    d.indFinal = indFinal;
    d.idDest = idDest;
    r.dest = TDestinatario2G::NovoDestinatario(d);
    return r;
}

// --- person search -------------------------------------------------------------------

std::vector<PessoaPesquisada> pesquisarPessoas(db::Conexao& conexao, const QStringList& papeis,
                                               ModoPesquisaPessoa modo, const QString& texto) {
    std::vector<PessoaPesquisada> linhas;
    // The refusal is raised as an exception carrying the message, before a statement is built.
    // Callers must be ready to catch it.
    if (const QString recusa = recusaTextoDePesquisa(texto, TAMANHO_TEXTO_PESQUISA_PESSOA); !recusa.isEmpty())
        throw Excecao(recusa);
    // Without a role the list inside "in ( )" would be empty, which is not valid SQL on every
    // engine; the answer is no rows.
    if (papeis.isEmpty()) return linhas;

    QStringList marcadores;
    // One named parameter for each role: two roles give ":ser0,:ser1". The role values are bound
    // later and do not enter the SQL text.
    for (int i = 0; i < papeis.size(); ++i) marcadores << QStringLiteral(":ser%1").arg(i);
    const QString emPapeis = QStringLiteral("UPPER(RTRIM(P.Ser)) in (") % marcadores.join(QLatin1Char(',')) %
                             QStringLiteral(")");

    auto condicao = [modo](bool fisica) -> QString {
        switch (modo) {
        case ModoPesquisaPessoa::Codigo:
            // The code is compared as text so that a beginning is enough: "12" finds 12, 120 and
            // 1234.
            return fisica ? QStringLiteral("cast(PF.cdPessoa as varchar(20))")
                          : QStringLiteral("cast(PJ.cdPessoa as varchar(20))");
        case ModoPesquisaPessoa::Nome: return QStringLiteral("{MAIUSCULAS}(P.nmPessoa)");
        case ModoPesquisaPessoa::CpfCnpj: return fisica ? QStringLiteral("PF.dsCPF") : QStringLiteral("PJ.CGC");
        case ModoPesquisaPessoa::RazaoSocial:
            // A natural person has no nmRazao, so this mode searches his plain name instead and he
            // can still be found.
            return fisica ? QStringLiteral("{MAIUSCULAS}(P.nmPessoa)") : QStringLiteral("{MAIUSCULAS}(PJ.nmRazao)");
        }
        return {};
    };
    const QString cadastro = QStringLiteral(
        "case UPPER(RTRIM(P.Ser)) when 'C' then 'CLIENTE' when 'D' then 'FORNECEDOR DIVERSO' "
        "when 'F' then 'FORNECEDOR' when 'P' then 'Transportadora' else 'OUTROS' end as Cadastro");
    auto parte = [&](bool fisica) -> QString {
        const QString a = fisica ? QStringLiteral("PF") : QStringLiteral("PJ");
        // The two halves of the union must keep the same columns in the same order. That is why
        // the natural person's half supplies an empty Razao, cast to a width. A change to one
        // branch needs its match in the other.
        return QStringLiteral("select ") % a % QStringLiteral(".cdPessoa as Codigo, P.nmPessoa as Nome, ") %
               (fisica ? QStringLiteral("cast('' as varchar(60))") : QStringLiteral("PJ.nmRazao")) %
               QStringLiteral(" as Razao, ") % cadastro % QStringLiteral(", ") %
               (fisica ? QStringLiteral("PF.dsCPF") : QStringLiteral("PJ.CGC")) %
               QStringLiteral(" as CPF_CNPJ, E.dsUF as UF, E.nmLogradouro as Logradouro, E.cdCidade as Cidade, "
                              "E.nrNumero as Numero, E.dsBairro as Bairro from ") %
               (fisica ? QStringLiteral("P_Fisica PF") : QStringLiteral("P_Juridica PJ")) %
               QStringLiteral(" {NOLOCK} inner join Pessoa P {NOLOCK} on P.cdPessoa = ") % a %
               QStringLiteral(".cdPessoa and UPPER(RTRIM(P.dsAtivo)) = 'S' left join Endereco E {NOLOCK} on "
                              "E.cdPessoa = ") %
               a % QStringLiteral(".cdPessoa where ") % emPapeis % QStringLiteral(" and ") % condicao(fisica) %
               QStringLiteral(" like :texto {ESCAPE}");
    };

    // These are the modes whose column is wrapped in {MAIUSCULAS} by condicao, so the typed text
    // must be upper-cased too. A new name mode has to be added in both places, or lower-case
    // typing would find nothing.
    const bool modoDeNome = modo == ModoPesquisaPessoa::Nome || modo == ModoPesquisaPessoa::RazaoSocial;
    db::Query q(conexao);
    q.setSQL(parte(true) % QStringLiteral(" union ") % parte(false));
    // Trimmed and upper-cased to meet UPPER(RTRIM(P.Ser)) on the other side. The names repeat in
    // both halves of the union, so each role is bound once by name.
    for (int i = 0; i < papeis.size(); ++i) q.param(QStringLiteral("ser%1").arg(i), papeis.at(i).trimmed().toUpper());
    // The typed text stands for itself ("%", "_" and "[" too), then any end.
    q.param(QStringLiteral("texto"), db::likeComecaCom(modoDeNome ? texto.toUpper() : texto));
    q.open();
    for (; !q.eof(); q.next()) {
        PessoaPesquisada p;
        p.Codigo = q.campo(QStringLiteral("Codigo")).asString();
        p.Nome = q.campo(QStringLiteral("Nome")).asString();
        p.Razao = q.campo(QStringLiteral("Razao")).asString();
        p.Cadastro = q.campo(QStringLiteral("Cadastro")).asString();
        p.CPF_CNPJ = q.campo(QStringLiteral("CPF_CNPJ")).asString();
        p.UF = q.campo(QStringLiteral("UF")).asString();
        p.Logradouro = q.campo(QStringLiteral("Logradouro")).asString();
        linhas.push_back(std::move(p));
    }
    return linhas;
}
