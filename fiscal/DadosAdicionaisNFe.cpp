/*
 * Builds the additional-information lines of an electronic note from its items, totals, recipient
 * and the issuer's rule profile. montarDadosAdicionais() resets its state and runs numbered steps
 * whose order matters: lines gather in memo_, the items' credit is summed, and the totals per CST
 * are filled before the observations that print them. The "@" marks are replaced near the end, so
 * lines added after that are left as they are. Two free functions work on similar data without the
 * builder: one words the approximate taxes, the other joins input fields into a fingerprint
 * string.
 */
#include "fiscal/DadosAdicionaisNFe.h"

#include "core/Funcoes.h"
#include "core/NotaEletronica.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"

#include <QRegularExpression>

#include <optional>

namespace {

// What a run adds at most once.
enum Marca {
    // These values serve only as keys in marcados_, so they have to differ from one another; none
    // of them is printed.
    MARCA_ISENCAO_TILVEM = 1,
    MARCA_REDUCAO,
    MARCA_IMPLEMENTOS,
    MARCA_ISENTA_BA,
    MARCA_SERINGA,
    MARCA_ISENTAS,
};

QString maiusculo(const QString& t) { return t.toUpper(); }

// Both sides are trimmed and upper-cased, so " Loja a " in the list matches "LOJA A". An empty
// list matches nothing.
bool nomeNaLista(const QString& nome, const QStringList& lista) {
    const QString n = nome.trimmed().toUpper();
    for (const QString& l : lista)
        if (l.trimmed().toUpper() == n) return true;
    return false;
}

// A whole number as an amount (a factor of the exact share rules).
Currency inteiro(std::int64_t n) { return Currency::deBruto(n * Currency::ESCALA); }

}  // namespace

QString formatarValorObs(Currency valor) { return decimal::formatarMoeda(valor); }

QString formatarPercentualObs(double percentual) { return formatarFloat(percentual, QStringLiteral("0.00")); }

// Both tests pass over the first character of the code: "020" is compared as "20" here, and "0101"
// as "101" in csosnE().
bool cstTermina(const QString& cst, const QString& codigo) { return cst.mid(1, 2) == codigo; }
bool csosnE(const QString& cst, const QString& codigo) { return cst.mid(1, 3) == codigo; }

// --- database look-ups ------------------------------------------------------------------

QString TConsultasDadosAdicionaisBanco::nomeDaPessoa(const QString& codigo) {
    // A text that is no whole number is looked up as code 0, so the parameter is always an
    // integer. When no row is found the name is empty, and the caller still prints its label.
    bool ok = false;
    const int numero = codigo.trimmed().toInt(&ok);
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("Select P.nmPessoa From Pessoa P {NOLOCK} Where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), ok ? numero : 0);
    q.open();
    return q.eof() ? QString() : q.campo(QStringLiteral("nmPessoa")).asString();
}

QStringList TConsultasDadosAdicionaisBanco::codigosCST() {
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("Select distinct dsSituacaoTributaria as CST_ICMS From CodigoST {NOLOCK}"));
    q.open();
    QStringList r;
    while (!q.eof()) {
        r << q.campo(QStringLiteral("CST_ICMS")).asString();
        q.next();
    }
    return r;
}

// --- the builder ----------------------------------------------------------------------------

TDadosAdicionaisNFe::TDadosAdicionaisNFe(EntradaDadosAdicionais entrada, IConsultasDadosAdicionais& consultas)
    : e_(std::move(entrada)), consultas_(consultas) {}

QString TDadosAdicionaisNFe::ufDestinatario() const { return e_.dest ? e_.dest->_UF : QString(); }
// The recipient is tested first, so that without one two empty state codes do not count as the
// same state. A true result also tells the caller that e_.dest is set, which step 12 relies on.
bool TDadosAdicionaisNFe::mesmoEstado() const { return e_.dest && ufDestinatario() == e_.vEstado; }
bool TDadosAdicionaisNFe::pessoaFisica() const { return e_.dest && e_.dest->_tipoDestinatario.left(2) == QLatin1String("PF"); }

void TDadosAdicionaisNFe::acrescentar(const QString& linha) { memo_ << linha; }

// The first line given for a mark wins: a later call with that mark is dropped even if its text
// differs.
void TDadosAdicionaisNFe::acrescentarUmaVez(int marca, const QString& linha) {
    if (marcados_.contains(marca)) return;
    marcados_ << marca;
    memo_ << linha;
}

// Sums the products whose three-character code ends in "60", such as "060" or "160"; services and
// longer codes stay out. A sum of 250,00 prints 10,00, and a sum of zero or less gives an empty
// text.
QString TDadosAdicionaisNFe::textoAliquotaIcms4() const {
    Currency soma;
    if (e_.itens)
        for (const TItemNF* i : *e_.itens)
            if (i->_isProduto && i->_CST_ICMS.size() == 3 && i->_CST_ICMS.endsWith(QLatin1String("60")))
                soma += i->_precoTotal;
    if (soma <= Currency()) return {};
    // The legal text names 4 %: that share of the sum is what it prints.
    return QStringLiteral(" ALIQUOTA DE ICMS DE 4% CONF. CLAUSULA 2ª INCISO II DO TERMO DE ACORDO 2614/10631-0,NO "
                          "VALOR DE R$ ") +
           formatarValorObs(Currency::produtoArredondado(soma, inteiro(4), 100, 2));
}

// One pass collects two things: whether some item meets one of the three conditions below, and the
// sum of the "40" items. Both are needed for a text, but they need not come from the same item: a
// "20" item can raise the flag while only the "40" ones are summed.
QString TDadosAdicionaisNFe::textoMercadoriasIsentas() const {
    if (!e_.itens) return {};
    const QString equipamento = QStringLiteral("EQUIP. AGRICOLA");
    bool isentas = false;
    Currency soma;
    for (const TItemNF* i : *e_.itens) {
        const bool x40 = cstTermina(i->_CST_ICMS, QStringLiteral("40"));
        const bool x20 = cstTermina(i->_CST_ICMS, QStringLiteral("20"));
        const bool outroGrupo = maiusculo(i->_nomeGrupo) != equipamento;
        if (e_.perfil.regrasEquipamentoAgricola && mesmoEstado() && x40 && outroGrupo) isentas = true;
        if (ufDestinatario() == QLatin1String("BA") && i->_codigoFCI == QLatin1String("1") && outroGrupo)
            isentas = true;
        if (e_.perfil.obsMercadoriasIsentasPessoaFisica && (x20 || x40) && mesmoEstado() && pessoaFisica())
            isentas = true;
        if (x40) soma += i->_precoTotal;
    }
    if (!isentas || soma <= Currency()) return {};
    // The goods' value with the 18 % put back (the sum over 0,82), its
    // 18 % and what is left, each to the cent, so that the two parts add up
    // to the value printed.
    const Currency base = Currency::proporcaoArredondada(soma, inteiro(100), inteiro(82), 2);
    // A sum of 50,00 gives a base of 60,98 and a tax of 10,98, which leaves 50,00. The tax is
    // taken from the base already rounded and the remainder by subtraction, so the printed parts
    // cannot differ by a cent.
    const Currency icms = Currency::produtoArredondado(base, inteiro(18), 100, 2);
    return QStringLiteral(" Valor das Mercadorias Isentas R$ ") + formatarValorObs(base) +
           QStringLiteral(" Icms deduzido 18 % R$ ") + formatarValorObs(icms) + QStringLiteral(" Vl Liquido R$ ") +
           formatarValorObs(base - icms);
}

// Unlike the two texts above, this one is not empty when nothing matches: it prints the formatted
// zero.
QString TDadosAdicionaisNFe::textoOutrosSubstituicao() const {
    Currency soma;
    if (e_.itens)
        for (const TItemNF* i : *e_.itens)
            if (i->_isProduto && cstTermina(i->_CST_ICMS, QStringLiteral("20")) &&
                i->_nomeGrupo == QLatin1String("SERINGA DESCARTAVEL"))
                soma += i->_precoTotal;
    return QStringLiteral(" Outros / Substituiçao R$ ") + formatarValorObs(soma);
}

void TDadosAdicionaisNFe::montarTotaisPorCST() {
    // Starts again with one zero row per code of the table, up to MAXIMO_CSTS rows. An item whose
    // code has no row is added to none.
    matriz_totais_CST.clear();
    for (const QString& c : consultas_.codigosCST()) {
        if (matriz_totais_CST.size() >= MAXIMO_CSTS) break;
        matriz_totais_CST.append({c, formatarValorObs(Currency())});
    }
    if (!e_.itens) return;
    for (const TItemNF* i : *e_.itens) {
        if (!i->_isProduto) continue;
        for (auto& par : matriz_totais_CST) {
            // Codes are compared whole, first character included, so "020" and "120" are totalled
            // apart.
            if (par.first != i->_CST_ICMS) continue;
            // Each total is kept as its two-decimal text.
            const std::optional<Currency> ate = Currency::deTexto(par.second);
            // Reads the row's text back, adds the item and writes the text again; a text that does
            // not parse counts as zero.
            par.second = formatarValorObs(ate.value_or(Currency()) + i->_precoTotal);
            break;
        }
    }
}

// A code without a row gives the formatted zero, so an "@6" in its observation is still replaced
// by an amount.
QString TDadosAdicionaisNFe::totalDoCST(const QString& cst) const {
    for (const auto& par : matriz_totais_CST)
        if (par.first == cst) return par.second;
    return formatarValorObs(Currency());
}

void TDadosAdicionaisNFe::substituirNoMemo(QStringList& linhas, const QString& marca, const QString& valor) {
    for (QString& l : linhas) l.replace(marca, valor, Qt::CaseSensitive);
}

QStringList TDadosAdicionaisNFe::montarDadosAdicionais() {
    // These members survive between calls: without the reset a second run would append to the
    // first one's lines, count the credit twice and find its marks already used.
    memo_.clear();
    marcados_.clear();
    totalCredito_ = Currency();
    aliquotaCredito_ = 0;
    creditoHabilitado_ = false;
    // Takes the place of missing totals, so that the steps below read default amounts and need no
    // null test of their own.
    const TImpostosNF vazio{};
    const TImpostosNF& t = e_.totais ? *e_.totais : vazio;
    // Visits the products only, in list order, and does nothing without a list. Step 3 loops over
    // e_.itens directly, so its rules are asked about services too.
    const auto produtos = [this](const std::function<void(const TItemNF&)>& f) {
        if (!e_.itens) return;
        for (const TItemNF* i : *e_.itens)
            if (i->_isProduto) f(*i);
    };

    // 1.
    if (e_.mensagensNCM) TMensagemNCM::organizarListaMensagens(e_.mensagensNCM, e_.itens);

    // 2.
    if (e_.perfil.obsAliquota4EDifalAlagoas && !e_.notaServico) {
        // The two branches exclude each other: a recipient in Alagoas gets the registration line
        // only when the first test fails, for example when the issuer is in another state.
        if (mesmoEstado() && pessoaFisica() && memo_.isEmpty()) {
            acrescentar(textoAliquotaIcms4());
        } else if (ufDestinatario() == QLatin1String("AL")) {
            acrescentar(QStringLiteral("Inscrição estadual em Alagoas: ") + consultas_.ieSubstitutoTributario() +
                        QStringLiteral(". O ICMS DIFAL será recolhido apuração no mês subsequente. "));
        }
    }

    // 3.
    if (e_.perfil.regrasOleaginosasAlagoas && e_.itens) {
        // Two separate passes put the exemption line before the reduction line whatever the order
        // of the items, and the marks keep each to one line.
        for (const TItemNF* i : *e_.itens)
            if (consultas_.regraX40Tilvem(*i))
                acrescentarUmaVez(MARCA_ISENCAO_TILVEM,
                                  QStringLiteral("Isenção do ICMS nos termos do Anexo I, Parte II, item 35 do RICMS/AL"));
        for (const TItemNF* i : *e_.itens)
            if (consultas_.regraX20Tilvem(*i))
                acrescentarUmaVez(MARCA_REDUCAO,
                                  QStringLiteral("Redução na base de cálculo nos termos do Anexo II, item 11 do RICMS/AL"));
    }

    // 4.
    if (e_.tipoAtividade == QLatin1String("H")) {
        if (const THospitalar* h = e_.hospitalar) {
            if (!h->_nomePaciente.isEmpty()) acrescentar(QStringLiteral(" Paciente: ") + h->_nomePaciente);
            if (!h->_codigoMedico.isEmpty())
                acrescentar(QStringLiteral(" Médico..: ") + consultas_.nomeDaPessoa(h->_codigoMedico));
            if (!h->_codigoConvenio.isEmpty())
                acrescentar(QStringLiteral(" Convênio: ") + consultas_.nomeDaPessoa(h->_codigoConvenio));
            // 2 January 2015 is the earliest date printed; an invalid date or one up to 1 January
            // 2015 leaves the line out.
            if (h->_dataUsoMaterial.isValid() && h->_dataUsoMaterial.date() > QDate(2015, 1, 1))
                acrescentar(QStringLiteral(" Data de uso material: ") +
                            h->_dataUsoMaterial.date().toString(QStringLiteral("dd/MM/yyyy")));
        }
        // This sum only decides whether the four lines appear. The amounts they print are the
        // note's totals.
        Currency convenio;
        produtos([&](const TItemNF& i) { convenio += i._vDescontoConvenioICMS; });
        if (e_.comprasNet && convenio > Currency()) {
            acrescentar(QStringLiteral("Desconto relativo a isencao do ICMS, conforme item 60 anexo I tabela I do RICMS-SE"));
            acrescentar(QStringLiteral("Preco Total com ICMS  => R$ ") + formatarValorObs(t._vTotalProdutos));
            acrescentar(QStringLiteral("Desconto Ref. Isencao => R$ ") + formatarValorObs(t._vDesconto));
            acrescentar(QStringLiteral("Preco Total Sem ICMS  => R$ ") + formatarValorObs(t._vTotalNF));
        }
    }

    // 5.
    if (e_.dest && e_.dest->_indFinal == 1 && e_.dest->_idDest == 2 && e_.dest->_indIEDest == QLatin1String("9") &&
        (t._vICMSUFDest_Opc + t._vICMSUFRemet_Opc) > Currency()) {
        // Reached for a final consumer (1) in an interstate operation (2) who is not an ICMS
        // contributor ("9"). Both shares are printed once their sum is positive, even when one of
        // them is zero.
        acrescentar(QStringLiteral("Valor do ICMS DIFAL para a UF de origem: ") +
                    formatarValorObs(t._vICMSUFRemet_Opc));
        acrescentar(QStringLiteral("Valor do ICMS DIFAL para a UF de destino: ") +
                    formatarValorObs(t._vICMSUFDest_Opc));
        // The fund has a line only inside this block: a fund amount without any DIFAL share prints
        // nothing.
        if (t._vFCPUFDest_Opc > Currency())
            acrescentar(QStringLiteral("Valor do Fundo de Combate a Pobreza: ") +
                        formatarValorObs(t._vFCPUFDest_Opc));
    }

    // 6.
    if (e_.tipoAtividade == QLatin1String("D") && memo_.isEmpty()) {
        // Worded once before the loop, because it depends on the whole item list and not on the
        // product being visited. The memo_ test above is also made only once, so the first line
        // added here does not stop the others of this step.
        const QString isentas = textoMercadoriasIsentas();
        produtos([&](const TItemNF& i) {
            const bool x20 = cstTermina(i._CST_ICMS, QStringLiteral("20"));
            const bool x40 = cstTermina(i._CST_ICMS, QStringLiteral("40"));
            if (x20 && i._nomeGrupo == QStringLiteral("Implementos Agricola").toUpper())
                acrescentarUmaVez(MARCA_IMPLEMENTOS,
                                  QStringLiteral(" Base de cálculo reduzida conforme RICMS/SE anexo II item 5"));
            if (e_.perfil.regrasEquipamentoAgricola && ufDestinatario() == QLatin1String("BA") && i._codigoGrupo == 1 &&
                x40)
                acrescentarUmaVez(MARCA_ISENTA_BA,
                                  QStringLiteral(" Mercadoria isenta conforme Anexo I tabela II item 40 nota 4 do "
                                                 "RICMS. Decreto 29.355/2013."));
            if (mesmoEstado() && i._nomeGrupo == QLatin1String("SERINGA DESCARTAVEL"))
                acrescentarUmaVez(MARCA_SERINGA, textoOutrosSubstituicao());
            // An empty text means that no condition was met or that the "40" items sum to nothing;
            // testing it here keeps the article reference from being printed alone.
            if (mesmoEstado() && x40 && !isentas.isEmpty())
                acrescentarUmaVez(MARCA_ISENTAS, isentas + (e_.perfil.obsIsencaoArt20
                                                                ? QStringLiteral(" Isento de ICMS conforme art. 20 do RICMS")
                                                                : QStringLiteral(" Anexo I Tabela II item 2 do RICMS")));
            if (x20 && !e_.perfil.obsSemReducaoConvenio100)
                acrescentarUmaVez(MARCA_REDUCAO, QStringLiteral(" Redução do Icms conforme convenio 100/97 prorrogado "
                                                                "pelo convenio 21/2002"));
        });
    }

    // 7.
    produtos([&](const TItemNF& i) {
        // Credits of 10,00 and 5,00 add up to 15,00, while the rate is assigned, so the last
        // product with a credit sets it. The results feed the marks "@7" and "@8" and the credit
        // lines of step 15.
        if (i._vCredICMSSN <= Currency()) return;
        totalCredito_ += i._vCredICMSSN;
        aliquotaCredito_ = i._pCredSN;
        creditoHabilitado_ = true;
    });

    // 8.
    montarTotaisPorCST();

    // 9.
    if (e_.mensagensNCM)
        for (const TMensagemNCM* m : *e_.mensagensNCM) acrescentar(m->observacao_NCM);

    // 10.
    if (e_.natureza == NATUREZA_OBS_VENDA) {
        static const QRegularExpression seis(QStringLiteral("@6"), QRegularExpression::CaseInsensitiveOption);
        produtos([&](const TItemNF& i) {
            // A blank observation leaves before the credit test at the end of this block, so such
            // an item does not touch creditoHabilitado_.
            if (i._observacao_CST_ICMS.trimmed().isEmpty()) return;
            QString texto = i._observacao_CST_ICMS;
            // The amount behind "@6" depends on the item's own code, so it is filled in here and
            // not in step 11, which has one value per mark for the whole memo. It needs the rows
            // of step 8. Only the first "@6" of the text is replaced.
            const QRegularExpressionMatch m = seis.match(texto);
            if (m.hasMatch()) texto.replace(m.capturedStart(), m.capturedLength(), totalDoCST(i._CST_ICMS));
            // Compared after "@6" is filled in: the same observation under two codes totalling
            // 100,00 and 50,00 gives two lines, while two items of one code give one. The other
            // marks are still unreplaced on both sides, so they do not disturb the comparison.
            if (!memo_.contains(texto)) acrescentar(texto);
            // One such item with an observation switches the credit lines of step 15 off for the
            // whole note. The sum and the rate keep their values, so "@7" and "@8" are still
            // filled.
            if (csosnE(i._CST_ICMS, QStringLiteral("101")) || csosnE(i._CST_ICMS, QStringLiteral("500")))
                creditoHabilitado_ = false;
        });
    }

    // 11.
    substituirNoMemo(memo_, QStringLiteral("@1"), formatarValorObs(t._vTotalNF));
    // The lines collected so far are scanned, NCM messages included. Lines from step 12 on come
    // afterwards, so an order's remark containing "@3" is printed as typed. Moving this block up
    // would leave marks unreplaced.
    substituirNoMemo(memo_, QStringLiteral("@2"), formatarValorObs(t._vIcmsProdutos));
    substituirNoMemo(memo_, QStringLiteral("@3"), formatarValorObs(t._vTotalProdutos));
    substituirNoMemo(memo_, QStringLiteral("@4"), formatarValorObs(t._vIpiProdutos));
    substituirNoMemo(memo_, QStringLiteral("@5"), formatarValorObs(t._vBcIcmsProdutos));
    substituirNoMemo(memo_, QStringLiteral("@7"), formatarValorObs(totalCredito_));
    substituirNoMemo(memo_, QStringLiteral("@8"), formatarPercentualObs(aliquotaCredito_));
    substituirNoMemo(memo_, QStringLiteral("@9"), formatarValorObs(t._vDesconto));

    // 12.
    if (mesmoEstado() && !e_.dest->_IE.trimmed().isEmpty() && t._vFrete > Currency() &&
        e_.natureza == NATUREZA_OBS_VENDA)
        acrescentar(QStringLiteral(" Frete isento conforme Tabela I, anexo I, Item 25 RICMS/SE. "));

    // 13.
    if (e_.vTipoNF != QLatin1String("0") && !e_.notaServico) {
        // Two independent ways lead to the same line: a name on the first list, whatever the
        // company type, or type "S" with a name that is not on the exception list. A name on both
        // lists still gets the line.
        const bool porNome = nomeNaLista(e_.nomeFantasiaEmitente, e_.perfil.fantasiasObsCreditoIpiSimples);
        const bool simples = e_.vTipoEmpresa == QLatin1String("S") &&
                             !nomeNaLista(e_.nomeFantasiaEmitente, e_.perfil.fantasiasObsSemCreditoIpiSimples);
        if (porNome || simples)
            acrescentar(QStringLiteral(" Documento emitido por ME ou EPP optante pelo Simples Nacional não gera "
                                       "direito a crédito fiscal de IPI. "));
    }

    // 14.
    if (e_.cupons && !e_.cupons->isEmpty()) {
        QString numeros;
        for (const TCupomFiscal* c : *e_.cupons) numeros += QStringLiteral(", ") + c->_numero;
        // Each number was added with ", " before it; this drops the first comma and keeps the
        // space, as in " 000123, 000124".
        numeros = numeros.mid(1);
        if (numeros.size() == 8)
            acrescentar(QStringLiteral(" Impostos pagos no(s) cupom(ns) fiscal(is) / NFC-e de número: ") + numeros);
        else
            acrescentar(QStringLiteral(" Impostos pagos nos cupons fiscais / NFC-e de número: ") + numeros);
    }

    // 15.
    if (e_.natureza == NATUREZA_OBS_CONSERTO && e_.perfil.obsConsertoIsento)
        acrescentar(QStringLiteral(" Conforme o artigo 10 paragráfo 1º, material para conserto é isento de ICMS. "));
    if (e_.vTipoEmpresa == QLatin1String("E") && e_.perfil.obsSimplesFederal)
        acrescentar(QStringLiteral(" Optante pelo simples nos impostos federais. "));
    // The flag is tested besides the sum because step 10 may have cleared it while the credit is
    // still positive.
    if (creditoHabilitado_ && totalCredito_ > Currency()) {
        acrescentar(QStringLiteral(" Permite o aproveitamenteo do crédito de ICMS no valor de R$ ") +
                    formatarValorObs(totalCredito_));
        acrescentar(QStringLiteral(" Correspondente à alíquota de ") + formatarPercentualObs(aliquotaCredito_) +
                    QStringLiteral("%, nos termos do art. 23 da Lei Complementar n° 123, de 2006"));
    }

    // 16.
    if (!e_.notaServico) {
        // At most one remark is printed. A single pre-sale with a remark wins if the profile
        // allows it; otherwise a single order's remark is taken. With two pre-sales and one order
        // the order's is used, and with two of each nothing is added.
        bool dada = false;
        if (e_.perfil.obsObservacaoDaPrevenda && e_.prevendas && e_.prevendas->Count() == 1 &&
            !e_.prevendas->Items(0)->_observacao.isEmpty()) {
            acrescentar(e_.prevendas->Items(0)->_observacao);
            dada = true;
        }
        if (!dada && e_.pedidos && e_.pedidos->Count() == 1 && !e_.pedidos->Items(0)->_observacao.isEmpty())
            acrescentar(e_.pedidos->Items(0)->_observacao);
    }
    return memo_;
}

// --- approximate taxes ------------------------------------------------------------------------

QString retornarTextoTributosAproximados(const TImpostosNF* totais, const TLista<TItemNF>* itens,
                                         const TLista<TIBPT>* listaIBPT) {
    if (!totais) return {};
    // The service tax enters as an amount already calculated, while the items below are estimated
    // from their rates.
    Currency total = totais->_vIssqnServicos;
    if (itens)
        for (const TItemNF* i : *itens) {
            // An origin that is no whole number is looked up as 0.
            bool ok = false;
            const int origem = i->_Orig_ICMS.trimmed().toInt(&ok);
            // The item's total times its NCM's rate (a number).
            total += i->_precoTotal * static_cast<long double>(
                                          TIBPT::retornarAliquotaIBPT(i->_NCM, ok ? origem : 0, listaIBPT));
        }
    const Currency totalNF = totais->_vTotalNF;
    // Besides leaving out a share that would mean nothing, this keeps the division below from
    // dividing by zero.
    if (totalNF <= Currency()) return {};
    // The share of the document total, in hundredths of a percent, cut (not
    // rounded) on the exact decimal.
    const __int128 centesimos = static_cast<__int128>(total.bruto()) * 10000 / totalNF.bruto();
    // A tax of 2,00 on a total of 3,00 gives 6666 hundredths, shown as 66,66 and not 66,67; the
    // factor 100 turns hundredths into the raw units of Currency. The product above is made in 128
    // bits so that a large amount does not overflow before the division.
    const Currency percentual = Currency::deBruto(static_cast<std::int64_t>(centesimos) * 100);
    return QStringLiteral("Val Aprox Tributos (Lei Federal 12.741/2012) R$ ") + formatarValorObs(total) +
           QStringLiteral(" (") + percentual.formatar(2) + QStringLiteral("%) Fonte: IBPT");
}

// --- fingerprint --------------------------------------------------------------------------------

QString assinaturaDadosAdicionais(const EntradaDadosAdicionais& e) {
    // Fields are joined in a fixed order, and a part whose pointer is null is skipped.
    QStringList partes;
    const auto moeda = [](Currency c) { return QString::number(c.bruto()); };
    // Seventeen significant digits tell any two different doubles apart, so even the smallest
    // change of a quantity or rate shows. Amounts use their raw integer for the same reason.
    const auto num = [](double d) { return QString::number(d, 'g', 17); };
    if (e.itens)
        for (const TItemNF* i : *e.itens)
            partes << QString::number(i->_numeroItem) << i->_codigo << num(i->_quantidade) << moeda(i->_precoTotal)
                   << i->_CST_ICMS << i->_NCM << moeda(i->_vCredICMSSN) << num(i->_pCredSN)
                   << moeda(i->_vDescontoConvenioICMS) << i->_observacao_CST_ICMS << i->_nomeGrupo
                   << QString::number(i->_codigoGrupo) << i->_codigoFCI << (i->_isProduto ? "P" : "S");
    // Closes the item list, whose length varies, so that the totals after it are not taken for
    // fields of one more item.
    partes << QStringLiteral("|");
    if (e.totais) {
        const TImpostosNF& t = *e.totais;
        for (Currency c : {t._vTotalNF, t._vIcmsProdutos, t._vTotalProdutos, t._vIpiProdutos, t._vBcIcmsProdutos,
                           t._vDesconto, t._vFrete, t._vICMSUFDest_Opc, t._vICMSUFRemet_Opc, t._vFCPUFDest_Opc,
                           t._vIssqnServicos})
            partes << moeda(c);
    }
    partes << QStringLiteral("|");
    if (e.dest) partes << e.dest->_CODIGO << e.dest->_UF << e.dest->_IE << e.dest->_tipoDestinatario;
    partes << QString::number(e.natureza) << (e.notaServico ? "S" : "N") << (e.comprasNet ? "C" : "-");
    if (e.hospitalar)
        partes << e.hospitalar->_nomePaciente << e.hospitalar->_codigoMedico << e.hospitalar->_codigoConvenio
               << e.hospitalar->_dataUsoMaterial.toString(Qt::ISODate);
    if (e.cupons) partes << QString::number(e.cupons->Count());
    if (e.prevendas) partes << QString::number(e.prevendas->Count());
    if (e.pedidos) partes << QString::number(e.pedidos->Count());
    // The separator is a control character (ASCII unit separator), so the neighbouring fields "12"
    // and "3" do not join to the same text as "1" and "23".
    return partes.join(QChar(0x1f));
}
