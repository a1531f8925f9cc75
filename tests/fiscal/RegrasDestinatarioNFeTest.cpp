// The NF-e recipient form's rules without a window: the decision table of
// launch type x nature x the profiles that change it (source field,
// Reference button, ST box, tax fields, "Editar", financial boxes, discount),
// the roles of the person search and of the load, and the confirmation's
// refusals in their order with their exact messages.

#include <gtest/gtest.h>

#include "fiscal/RegrasDestinatarioNFe.h"
#include "tests/fixtures/TextoNasFalhas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RegrasDestinatarioNFeTest {

using namespace regras_destinatario;


namespace {

// The recipient form's switches of a profile under an installation file.
PerfilFormDestinatario formDoArquivo(const QString& empresa, const QString& ini) {
    // Of the whole installation profile only the recipient form's part is handed on. The company
    // code goes in as written, so blanks and letter case are left to the profile calculation to
    // settle.
    return calcularPerfilInstalacao(empresa, {}, lerConfiguracaoPerfil(ini)).formDestinatario;
}

// The path names no file, so the switches are those a company code gets when there is no
// installation file. An empty code gives the plain behaviour that the tables below use as their
// baseline.
PerfilFormDestinatario perfil(const char* codigo) {
    return formDoArquivo(QString::fromLatin1(codigo), QStringLiteral("/nao/existe.ini"));
}

} // namespace

// Each row gives one type and nature pair and the answer expected from every rule. Some rules take
// only the nature and others only the type, so rows that share that value must agree: the ST, tax
// and "Editar" answers for nature 0 are the same under types 0, 1, 2 and 4.
TEST(RegrasDestinatarioNFe, TipoENaturezaLigamCamposDoFormularioEDaAbaNFe) {
    struct Caso {
        int tipo, natureza;
        bool lancamento, referencia, st, impostos, editar, editarMarcado;
        // The nature a type brings with it, whatever nature the row holds: 10 for types 3, 5 and
        // 6, and 0 for the others. Row {2, 8} therefore still expects 0.
        int naturezaDoTipo;
        // The exit caption follows the type alone: types 2 and 5 leave with "Sair", the others
        // with "Cancelar".
        const char* saida;
    };
    const std::vector<Caso> casos{
        {0, 0, true, false, false, false, false, false, 0, "[F4] Cancelar"},
        {1, 0, true, false, false, false, false, false, 0, "[F4] Cancelar"},
        {2, 0, false, false, false, false, false, false, 0, "[F4] Sair"},
        {2, 1, true, true, false, true, true, false, 0, "[F4] Sair"},
        {2, 2, true, true, true, true, true, false, 0, "[F4] Sair"},
        {2, 3, false, false, false, true, true, false, 0, "[F4] Sair"},
        {2, 6, false, false, true, true, true, false, 0, "[F4] Sair"},
        {2, 7, false, false, false, true, true, false, 0, "[F4] Sair"},
        {2, 8, false, true, false, true, true, true, 0, "[F4] Sair"},
        {2, 9, false, false, true, true, true, false, 0, "[F4] Sair"},
        {2, 11, false, false, false, true, true, false, 0, "[F4] Sair"},
        {3, 10, true, false, false, true, true, false, 10, "[F4] Cancelar"},
        {4, 0, true, false, false, false, false, false, 0, "[F4] Cancelar"},
        {5, 10, false, false, false, true, true, false, 10, "[F4] Sair"},
        {6, 10, true, false, false, true, true, false, 10, "[F4] Cancelar"},
    };
    for (const Caso& c : casos) {
        // The checks are the same lines for every row, so a failure can only be told apart by the
        // type and nature added to its message here.
        SCOPED_TRACE(testing::Message() << "tipo " << c.tipo << " natureza " << c.natureza);
        EXPECT_EQ(lancamentoHabilitado(c.tipo, c.natureza), c.lancamento);
        EXPECT_EQ(referenciaHabilitada(c.tipo, c.natureza, false), c.referencia);
        // With the third argument true the type and nature no longer matter: {0, 0}, refused on
        // the check above, is accepted here.
        EXPECT_TRUE(referenciaHabilitada(c.tipo, c.natureza, true));  // a note restored from an XML
        EXPECT_EQ(stHabilitado(c.natureza), c.st);
        EXPECT_EQ(camposImpostoHabilitados(c.natureza), c.impostos);
        EXPECT_EQ(editarHabilitado(c.natureza), c.editar);
        EXPECT_EQ(editarMarcado(c.natureza), c.editarMarcado);
        EXPECT_EQ(naturezaDoTipo(c.tipo), c.naturezaDoTipo);
        EXPECT_EQ(legendaSaida(c.tipo), QString::fromUtf8(c.saida));
    }
}

// The rule receives the state of both boxes before the switch and returns the state after it,
// because some combinations keep part of the old state instead of setting it. The rows therefore
// fix the starting state as well as the result.
TEST(RegrasDestinatarioNFe, CaixasFinanceirasPorTipoNaturezaEPerfil) {
    struct Caso {
        const char* perfil;
        int tipo, natureza;
        // Chosen so that a kept tick can be told from a forced one. With no profile, type 0 starts
        // ticked and stays so, type 1 starts unticked and stays so, while type 3 starts ticked and
        // ends unticked. DAKRU on type 1 starts unticked and ends ticked, which shows the profile
        // forcing it.
        bool faturaAntes;  // "Imprimir Fatura" ticked before the switch
        bool dupHab, dupMarc, fatHab, fatMarc;
    };
    const std::vector<Caso> casos{
        // Types 0, 1, 3: no receivables; the invoice box kept on 0 and 1.
        {"", 0, 0, true, false, false, true, true},
        {"", 1, 0, false, false, false, true, false},
        {"", 3, 10, true, false, false, true, false},
        {"PLINGORVASKE", 1, 0, true, true, false, true, false},
        {"DAKRU", 1, 0, false, false, false, true, true},
        {"DROVUNKLE", 3, 10, false, false, false, true, true},
        // A sale note, an entry note, pre-sales and service notes: both ticked.
        {"", 2, 0, false, true, true, true, true},
        {"", 2, 9, false, true, true, true, true},
        {"", 4, 0, false, true, true, true, true},
        {"", 5, 10, false, true, true, true, true},
        {"", 6, 10, false, true, true, true, true},
        // Returns, repairs, transfers, complements and adjustments: neither.
        {"", 2, 1, true, false, false, false, false},
        {"", 2, 2, true, false, false, false, false},
        {"", 2, 4, true, false, false, false, false},
        {"", 2, 7, true, false, false, false, false},
        {"", 2, 8, true, false, false, false, false},
        {"", 2, 11, true, false, false, false, false},
        // Other natures: receivables offered, invoice unticked (its enabled
        // state kept: enabled before here).
        {"", 2, 3, true, true, false, true, false},
        {"", 2, 6, true, true, false, true, false},
        // QUORVEL: both always unticked.
        {"QUORVEL", 2, 0, true, true, false, true, false},
        {"QUORVEL", 0, 0, true, false, false, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.perfil << " tipo " << c.tipo << " natureza " << c.natureza);
        Financeiro antes;
        // The receivables box starts enabled and ticked in every row, so an expected false proves
        // that the rule cleared it, while an expected true may be a state merely kept.
        antes.duplicata = {true, true};
        antes.fatura = {true, c.faturaAntes};
        const Financeiro f = habilitarOuNaoFinanceiro(c.tipo, c.natureza, perfil(c.perfil), antes);
        EXPECT_EQ(f.duplicata.habilitada, c.dupHab);
        EXPECT_EQ(f.duplicata.marcada, c.dupMarc);
        EXPECT_EQ(f.fatura.habilitada, c.fatHab);
        EXPECT_EQ(f.fatura.marcada, c.fatMarc);
    }
    // Disabled before and "other nature": the invoice box stays disabled.
    Financeiro antes;
    // All the rows above start with the invoice box enabled, so they can't tell a kept enabled
    // state from one set to true. Starting it disabled but ticked shows both halves: the enabled
    // state is kept and the tick is cleared.
    antes.fatura = {false, true};
    EXPECT_FALSE(habilitarOuNaoFinanceiro(2, 5, perfil(""), antes).fatura.habilitada);
    EXPECT_FALSE(habilitarOuNaoFinanceiro(2, 5, perfil(""), antes).fatura.marcada);
}

// The discount field depends on type, nature, the shop's activity, the profile and the prize flag
// together. The seller rules at the end take only the type and the profile, or only the seller's
// text.
TEST(RegrasDestinatarioNFe, CampoDescontoAoFecharEVendedor) {
    struct Caso {
        const char* perfil;
        // Activity "A" opens the discount on types 1 and 3, which are closed without it. It does
        // not open types 0 and 4, nor nature 8 of type 2.
        const char* atividade;
        int tipo, natureza;
        // This flag wins over whatever would open the field: type 2 with nature 0, and type 1 with
        // activity "A", are both open without it and closed with it.
        bool premioSemDesconto;
        bool habilitado;
    };
    const std::vector<Caso> casos{
        {"", "", 0, 0, false, false},      {"", "", 1, 0, false, false},  {"", "", 3, 10, false, false},
        {"", "", 4, 0, false, false},      {"", "", 2, 0, false, true},   {"", "", 2, 8, false, false},
        {"", "", 5, 10, false, true},      {"WESKALUMB", "", 4, 0, false, true},
        {"", "A", 1, 0, false, true},      {"", "A", 3, 10, false, true}, {"", "A", 0, 0, false, false},
        {"", "A", 4, 0, false, false},     {"", "A", 2, 8, false, false},
        {"", "", 2, 0, true, false},       {"", "A", 1, 0, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.perfil << "/" << c.atividade << " tipo " << c.tipo << " nat " << c.natureza);
        EXPECT_EQ(descontoHabilitado(c.tipo, c.natureza, QString::fromLatin1(c.atividade), perfil(c.perfil),
                                     c.premioSemDesconto),
                  c.habilitado);
    }
    // Runs through all the types the tables use. Without a profile only types 2 and 5 let the
    // seller be changed; ZUBRANDEL lets every one of them.
    for (int tipo = 0; tipo <= 6; ++tipo) {
        EXPECT_EQ(podeAlterarVendedor(tipo, perfil("")), tipo == 2 || tipo == 5);
        EXPECT_TRUE(podeAlterarVendedor(tipo, perfil("ZUBRANDEL")));
    }
    // The seller's code is the number after the bar. A text without a bar, or with something other
    // than a number after it, gives 0, which callers must take as no code.
    EXPECT_EQ(codigoDoVendedor(QStringLiteral("JOAO VENDEDOR | 4")), 4);
    EXPECT_EQ(codigoDoVendedor(QStringLiteral("JOAO VENDEDOR")), 0);
    EXPECT_EQ(codigoDoVendedor(QStringLiteral("JOAO | X")), 0);
}

// Shows how the installation file and the defaults combine: a key present in the file decides its
// switch, and without the file the default list does.
TEST(RegrasDestinatarioNFe, PerfisVemDoArquivoDaInstalacao) {
    QTemporaryDir pasta;
    const QString ini = QDir(pasta.path()).filePath(QStringLiteral("Instalacao.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first key lists two companies separated by a semicolon. The second is present but empty,
    // which is a different case from a missing key and is checked with BRUQ below.
    f.write("[Perfis]\r\nSemFinanceiroNaNota=LOJAX;LOJAY\r\nAgruparPedidos=\r\n");
    // Closing writes out what QFile still holds in its buffer. The profile reader opens the file
    // by its path, so without this it could find it empty or incomplete.
    f.close();
    // The code matches LOJAY despite its small letters and the blank at its end.
    EXPECT_TRUE(formDoArquivo(QStringLiteral("lojay "), ini).semFinanceiroNaNota);
    EXPECT_FALSE(formDoArquivo(QStringLiteral("QUORVEL"), ini).semFinanceiroNaNota);
    // BRUQ groups orders by default, as the next check shows, yet not here: the empty key replaces
    // the default list with no company at all instead of falling back to it.
    EXPECT_FALSE(formDoArquivo(QStringLiteral("BRUQ"), ini).agruparPedidos);
    EXPECT_TRUE(perfil("BRUQ").agruparPedidos);
    EXPECT_TRUE(flagDesabilitaFatura(perfil("frunglevos")));
    EXPECT_FALSE(flagDesabilitaFatura(perfil("QUORVEL")));
}

// Two rules must stay in step: papeisDaNatureza lists the roles the search offers, and papelAceito
// says whether the load takes a given role. The load may accept more than is offered, as nature 10
// does, but never less.
TEST(RegrasDestinatarioNFe, PapeisDaPesquisaEDaCarga) {
    // The order matters, since accepted roles are collected in this order and compared as lists.
    // Nature 0 accepts all but "F" and "T", so its row must read C, D, P, U, I.
    const QStringList todos{"C", "D", "F", "P", "T", "U", "I"};
    struct Caso {
        int natureza;
        QStringList pesquisa;
        QStringList aceitos;
    };
    const std::vector<Caso> casos{
        {0, {"C"}, {"C", "D", "P", "U", "I"}},
        {1, {"C"}, {"C"}},
        // A return to suppliers offers only what the load accepts.
        {2, {"F"}, {"F"}},
        {3, todos, todos},
        {4, {"D", "F"}, todos},
        {7, {"I"}, {"I"}},
        {8, todos, todos},
        {9, {"D", "F"}, todos},
        {10, {"C"}, todos},
        {11, todos, todos},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.natureza);
        EXPECT_EQ(papeisDaNatureza(c.natureza), c.pesquisa);
        QStringList aceitos;
        for (const QString& s : todos)
            if (papelAceito(c.natureza, s)) aceitos << s;
        EXPECT_EQ(aceitos, c.aceitos);
        // Every role the search offers is one the load accepts.
        for (const QString& s : c.pesquisa) EXPECT_TRUE(papelAceito(c.natureza, s)) << s.toStdString();
    }
    // A role stored in small letters or with a blank after it is still recognised.
    EXPECT_TRUE(papelAceito(1, QStringLiteral("c ")));
    EXPECT_EQ(cadastradoComo(QStringLiteral("F")), QStringLiteral("FORNECEDOR e ou FABRICANTE"));
    EXPECT_EQ(cadastradoComo(QStringLiteral("T")), QStringLiteral("CARTÃO"));
    // A role without a caption gives an empty text, not the role's letter.
    EXPECT_EQ(cadastradoComo(QStringLiteral("D")), QString());
    // The mask is chosen by the number of digits: 14 take the CNPJ's, 11 the CPF's, and another
    // length comes back unchanged.
    EXPECT_EQ(formatarCnpjCpf(QStringLiteral("98765432000198")), QStringLiteral("98.765.432/0001-98"));
    EXPECT_EQ(formatarCnpjCpf(QStringLiteral("52998224725")), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(formatarCnpjCpf(QStringLiteral("1234")), QStringLiteral("1234"));
}

// The form shows the recipient's document through formatarCnpjCpf and the
// note's recipient is built from what the field holds: a document another
// program stored with its own mask or with blanks must keep every digit and
// read as the CPF or CNPJ it is; a foreign document is not masked.
TEST(RegrasDestinatarioNFe, DocumentoGravadoPorOutroProgramaMantemOsDigitos) {
    struct Caso {
        const char* gravado;
        const char* mostrado;
    } casos[] = {
        {"529.982.247-25", "529.982.247-25"},        // CPF with its mask (was read as a CNPJ)
        {"529 982 247 25", "529.982.247-25"},        // blanks between groups (lost the last digits)
        {"529982247-25", "529.982.247-25"},
        {"98.765.432/0001-98", "98.765.432/0001-98"},
        {"98 765 432 0001 98", "98.765.432/0001-98"},
        {"98765432/0001-98", "98.765.432/0001-98"},
        {"AB1234567CD", "AB1234567CD"},              // a foreign document of 11 characters
        {"P1234567X0123", "P1234567X0123"},
        {"5299822472", "5299822472"},                 // ten digits: no mask fits
        {"", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.gravado);
        // The stored mask is disregarded and a new one applied: "529982247-25" and "529 982 247
        // 25" both end as 529.982.247-25. Letters rule the mask out even when the length fits, as
        // in the 11 characters of "AB1234567CD".
        const QString mostrado = formatarCnpjCpf(QString::fromUtf8(c.gravado));
        EXPECT_EQ(mostrado, QString::fromUtf8(c.mostrado));
        // Not a digit is lost or added on the way to the field.
        QString digitosGravados, digitosMostrados;
        // The digits are compared in sequence, so one that changed place fails as well as one
        // lost. This also guards the table itself against a mistyped expected text.
        for (QChar ch : QString::fromUtf8(c.gravado)) if (ch.isDigit()) digitosGravados += ch;
        for (QChar ch : mostrado) if (ch.isDigit()) digitosMostrados += ch;
        EXPECT_EQ(digitosMostrados, digitosGravados);
    }
}

// Each row spoils one thing in an entry that is otherwise complete and expects the step that
// refuses it, with its message, title and kind. Some rows spoil or fill a second thing to fix the
// order or the exact condition.
TEST(RegrasDestinatarioNFe, RecusasDaConfirmacaoNaOrdem) {
    // Type 2 with nature 0 needs no documents and no references. Their counts stay at their
    // defaults, and the rows that expect a refusal for lack of them rely on that.
    EntradaConfirmacao ok;
    ok.tipo = 2;
    ok.natureza = 0;
    ok.codigoDestinatario = QStringLiteral("3");
    ok.vendedor = QStringLiteral("JOAO VENDEDOR | 4");
    ok.vendedorSelecionado = true;
    struct Caso {
        const char* nome;
        // "sem tipo" also clears the recipient, so it proves the type is checked first. "pedido
        // sem pedido" has two coupons and "pré-venda sem pré-venda" one order, which shows that a
        // document of another kind does not satisfy the type.
        std::function<void(EntradaConfirmacao&)> mudar;
        PassoRecusado passo;
        const char* mensagem;
        const char* titulo;
    };
    const std::vector<Caso> casos{
        {"sem tipo", [](EntradaConfirmacao& e) { e.tipo = -1; e.codigoDestinatario.clear(); },
         PassoRecusado::TipoLancamento, "Para confirmar, é necessário selecionar um tipo de lançamento!", "Atenção"},
        {"sem destinatário", [](EntradaConfirmacao& e) { e.codigoDestinatario = QStringLiteral("  "); },
         PassoRecusado::Destinatario, "Para confirmar, é necessário selecionar um destinatário!", "Atenção"},
        {"sem vendedor", [](EntradaConfirmacao& e) { e.vendedorSelecionado = false; }, PassoRecusado::Vendedor,
         "Para confirmar, é necessário selecionar um vendedor ou responsável, que esteja cadastrado no sistema!",
         "Atenção"},
        {"vendedor sem código", [](EntradaConfirmacao& e) { e.vendedor = QStringLiteral("JOAO"); },
         PassoRecusado::Vendedor,
         "Para confirmar, é necessário selecionar um vendedor ou responsável, que esteja cadastrado no sistema!",
         "Atenção"},
        {"leitura incompleta", [](EntradaConfirmacao& e) { e.destinatarioLido = false; e.motivoLeitura = QStringLiteral("X"); },
         PassoRecusado::Leitura, "Os dados do destinatário não puderam ser lidos por completo. Motivo: X", "Atenção"},
        {"cupom sem cupom", [](EntradaConfirmacao& e) { e.tipo = 0; }, PassoRecusado::Documentos,
         "Este tipo de lançamento só é válido quando pelo menos um cupom fiscal estiver selecionado.", "Atenção"},
        {"pedido sem pedido", [](EntradaConfirmacao& e) { e.tipo = 1; e.cupons = 2; }, PassoRecusado::Documentos,
         "Este tipo de lançamento só é válido quando pelo menos um pedido ou O.S. estiver selecionado.", "Atenção"},
        {"OS sem pedido", [](EntradaConfirmacao& e) { e.tipo = 3; }, PassoRecusado::Documentos,
         "Este tipo de lançamento só é válido quando pelo menos um pedido ou O.S. estiver selecionado.", "Atenção"},
        {"pré-venda sem pré-venda", [](EntradaConfirmacao& e) { e.tipo = 4; e.pedidos = 1; }, PassoRecusado::Documentos,
         "Este tipo de lançamento só é válido quando pelo menos uma prevenda estiver selecionado.", "Atenção"},
        {"devolução sem referência", [](EntradaConfirmacao& e) { e.natureza = 1; }, PassoRecusado::Referencias,
         "É obrigatório fazer o referenciamento para as notas de Devolução e Complementar!", "Aviso"},
        {"devolução a fornecedor", [](EntradaConfirmacao& e) { e.natureza = 2; }, PassoRecusado::Referencias,
         "É obrigatório fazer o referenciamento para as notas de Devolução e Complementar!", "Aviso"},
        {"complementar", [](EntradaConfirmacao& e) { e.natureza = 8; }, PassoRecusado::Referencias,
         "É obrigatório fazer o referenciamento para as notas de Devolução e Complementar!", "Aviso"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A copy for each row, so that one row's change does not reach the next.
        EntradaConfirmacao e = ok;
        c.mudar(e);
        RecusaConfirmacao r = recusaAntesDaPessoa(e);
        // The second group of checks is consulted only when the first refuses nothing, so the
        // first refusal found is the one that stands.
        if (r.passo == PassoRecusado::Nenhum) r = recusaDepoisDaPessoa(e);
        EXPECT_EQ(r.passo, c.passo);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.titulo, QString::fromUtf8(c.titulo));
        // Only the missing references are shown as information, the same refusal whose title is
        // "Aviso" instead of "Atenção".
        EXPECT_EQ(r.informacao, c.passo == PassoRecusado::Referencias);
    }
    // The documents and references present: nothing refused.
    EntradaConfirmacao e = ok;
    // Type 1 needs an order and nature 1 needs a reference, so this entry passes only because both
    // counts are filled.
    e.tipo = 1;
    e.pedidos = 2;
    e.natureza = 1;
    e.referencias = 1;
    EXPECT_EQ(recusaAntesDaPessoa(e).passo, PassoRecusado::Nenhum);
    EXPECT_EQ(recusaDepoisDaPessoa(e).passo, PassoRecusado::Nenhum);
    // The freight of zero is asked about only with a freight type.
    e.tipoFrete = 2;
    e.valorFrete = Currency();
    EXPECT_TRUE(perguntarFreteZero(e));
    // The raw value counts ten-thousandths, so 100 is one cent, already enough for the question
    // not to be asked.
    e.valorFrete = Currency::deBruto(100);   // 0,01
    EXPECT_FALSE(perguntarFreteZero(e));
    // Type 3 is the one labelled "(Sem Frete)" below, where a freight of zero is expected and
    // needs no question.
    e.tipoFrete = 3;
    e.valorFrete = Currency();
    EXPECT_FALSE(perguntarFreteZero(e));
    EXPECT_EQ(rotuloFrete(0), QStringLiteral("Frete Emitente"));
    EXPECT_EQ(rotuloFrete(1), QStringLiteral("Frete Destinat"));
    EXPECT_EQ(rotuloFrete(2), QStringLiteral("Frete Terceir"));
    EXPECT_EQ(rotuloFrete(3), QStringLiteral("(Sem Frete)"));
}

} // namespace arquivo_RegrasDestinatarioNFeTest
