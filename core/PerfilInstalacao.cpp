/*
 * Turns the text settings of one installation into the switches the business rules read. Control
 * runs in two stages: the settings are read from an ini file into lists of codes, with a default
 * list for each key, and those lists are then matched against the company's profile code and the
 * issuer's tax number to give true or false for each switch. The second stage touches no file, so
 * it can be run on a hand-built configuration. A few lists are not resolved here and are carried
 * whole into the result. A new setting therefore needs a list field with its default, a read line,
 * a switch and a match line.
 */
#include "core/PerfilInstalacao.h"

#include "core/Funcoes.h"
#include "core/ListaIni.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"

namespace {

// Walks an end position back over the trailing white space and cuts there. "VORDEK  " has size 8,
// fim stops at 6 and left(6) gives "VORDEK". Blanks at the start or inside the text stay, so "
// VORDEK" remains a different code from "VORDEK".
QString semBrancosAoFim(const QString& t) {
    // The fim > 0 test must come before the at() call: for an empty or all-blank text fim reaches
    // 0, and at(-1) would be out of range. In that case left(0) returns an empty string, which
    // perfilNaLista relies on to recognise a blank code.
    qsizetype fim = t.size();
    while (fim > 0 && t.at(fim - 1).isSpace()) --fim;
    return t.left(fim);
}

// The single form in which profile codes are compared: "vordek " and "VORDEK" both become
// "VORDEK". perfilNaLista applies it to both sides; normalising just one of them would make a
// lower-case entry typed in the ini file fail to match.
QString normalizarPerfil(const QString& t) { return semBrancosAoFim(t).toUpper(); }

} // namespace

// Fills the configuration key by key from the given file, passing each lookup the default list of
// the same field. The assignments don't depend on one another, so their order is free. Each line
// names the field three times (target, key text, default), and since the fields are all
// QStringList a mismatched pair still compiles; check the three together when adding or copying a
// line.
ConfiguracaoPerfil lerConfiguracaoPerfil(const QString& caminhoIni) {
    ArquivoIni ini(caminhoIni);
    // The load comes before the first lookup, because the lookups below read their lists out of
    // this same object.
    ini.carregar();
    // An untouched instance whose only use is to supply the defaults declared in the struct, so
    // default codes are written in one place. The object c starts with the same values; a field
    // left out of the assignments below would keep its default and ignore whatever the file says.
    const ConfiguracaoPerfil padrao;
    const QString perfis = QStringLiteral("Perfis");
    const QString emissores = QStringLiteral("Emissores");
    ConfiguracaoPerfil c;
    c.perfisAtacadoIgualVarejo =
        listaDoIni(ini, perfis, QStringLiteral("AtacadoIgualVarejo"), padrao.perfisAtacadoIgualVarejo);
    c.perfisReferenciaInterna = listaDoIni(ini, perfis, QStringLiteral("ReferenciaInterna"), padrao.perfisReferenciaInterna);
    c.perfisComandaComoDigitada =
        listaDoIni(ini, perfis, QStringLiteral("ComandaComoDigitada"), padrao.perfisComandaComoDigitada);
    // Shorthand for a lookup in the [Perfis] section. The key arrives as a plain char pointer,
    // which QStringLiteral can't take, hence fromLatin1; keys must stay within Latin-1 for the
    // conversion to be exact. It captures ini and perfis by reference and so must not outlive this
    // function.
    auto perfil = [&](const char* chave, const QStringList& p) {
        return listaDoIni(ini, perfis, QString::fromLatin1(chave), p);
    };
    c.perfisRegraSTProducaoPropria = perfil("RegraSTProducaoPropria", padrao.perfisRegraSTProducaoPropria);
    c.perfisPerguntarSTInterestadual = perfil("PerguntarSTInterestadual", padrao.perfisPerguntarSTInterestadual);
    c.perfisMaterialDeConstrucao = perfil("MaterialDeConstrucao", padrao.perfisMaterialDeConstrucao);
    c.perfisAliquotaInternaSemAliquotaProduto =
        perfil("AliquotaInternaSemAliquotaProduto", padrao.perfisAliquotaInternaSemAliquotaProduto);
    c.perfisCstPorTipoDestinatario = perfil("CstPorTipoDestinatario", padrao.perfisCstPorTipoDestinatario);
    c.perfisSemAjusteCstDistribuidora = perfil("SemAjusteCstDistribuidora", padrao.perfisSemAjusteCstDistribuidora);
    c.perfisEquipamentoAgricola = perfil("EquipamentoAgricola", padrao.perfisEquipamentoAgricola);
    c.perfisSubstituicaoEscolhidaNoDocumento =
        perfil("SubstituicaoEscolhidaNoDocumento", padrao.perfisSubstituicaoEscolhidaNoDocumento);
    c.perfisRemessaSTSemTributacao = perfil("RemessaSTSemTributacao", padrao.perfisRemessaSTSemTributacao);
    c.perfisDifalSemCst40e41 = perfil("DifalSemCst40e41", padrao.perfisDifalSemCst40e41);
    c.perfisDifalDestinoZeroClientesBA = perfil("DifalDestinoZeroClientesBA", padrao.perfisDifalDestinoZeroClientesBA);
    c.perfisSemAliquotaIcmsInterna = perfil("SemAliquotaIcmsInterna", padrao.perfisSemAliquotaIcmsInterna);
    c.perfisOleaginosasAlagoas = perfil("OleaginosasAlagoas", padrao.perfisOleaginosasAlagoas);
    c.perfisMotivoDesoneracaoAgropecuario =
        perfil("MotivoDesoneracaoAgropecuario", padrao.perfisMotivoDesoneracaoAgropecuario);
    c.perfisConvenioIcmsPessoaFisica = perfil("ConvenioIcmsPessoaFisica", padrao.perfisConvenioIcmsPessoaFisica);
    c.perfisConvenioIcmsCst40 = perfil("ConvenioIcmsCst40", padrao.perfisConvenioIcmsCst40);
    // A key found in the file stands in for the default list rather than adding to it. With the
    // key missing the list is VORDEK and TUSPENDRAK; with "ConvenioIcmsComprasNet=VORDEK" the
    // second code is no longer included, so a site that wants to add a code has to repeat the ones
    // it keeps.
    c.perfisConvenioIcmsComprasNet = perfil("ConvenioIcmsComprasNet", padrao.perfisConvenioIcmsComprasNet);
    c.perfisAtacadoPorQuantidadeGrupo = perfil("AtacadoPorQuantidadeGrupo", padrao.perfisAtacadoPorQuantidadeGrupo);
    c.perfisPrecosAoReprecificar = perfil("PrecosAoReprecificar", padrao.perfisPrecosAoReprecificar);
    c.perfisComissaoPorItem = perfil("ComissaoPorItem", padrao.perfisComissaoPorItem);
    c.perfisAtacadoPorQuantidadeItem = perfil("AtacadoPorQuantidadeItem", padrao.perfisAtacadoPorQuantidadeItem);
    c.perfisVolumesDaNota = perfil("VolumesDaNota", padrao.perfisVolumesDaNota);
    c.perfisPerguntarCfop5106 = perfil("PerguntarCfop5106", padrao.perfisPerguntarCfop5106);
    c.perfisQuantidadeSoPeloMais = perfil("QuantidadeSoPeloMais", padrao.perfisQuantidadeSoPeloMais);
    c.perfisSolicitarPrecoItem = perfil("SolicitarPrecoItem", padrao.perfisSolicitarPrecoItem);
    c.perfisDescricaoEUnidadeLivresNaNFe =
        perfil("DescricaoEUnidadeLivresNaNFe", padrao.perfisDescricaoEUnidadeLivresNaNFe);
    c.perfisPrecosAoCancelarItem = perfil("PrecosAoCancelarItem", padrao.perfisPrecosAoCancelarItem);
    c.perfisCalculoPrecoUnitarioNaNFe = perfil("CalculoPrecoUnitarioNaNFe", padrao.perfisCalculoPrecoUnitarioNaNFe);
    c.perfisCodigoPelaReferencia = perfil("CodigoPelaReferencia", padrao.perfisCodigoPelaReferencia);
    c.perfisSemEtiquetaBalanca = perfil("SemEtiquetaBalanca", padrao.perfisSemEtiquetaBalanca);
    c.perfisValidarLotesEmToda = perfil("ValidarLotesEmToda", padrao.perfisValidarLotesEmToda);
    c.perfisConfirmarVendedor = perfil("ConfirmarVendedor", padrao.perfisConfirmarVendedor);
    c.perfisDescontoCadastroCliente = perfil("DescontoCadastroCliente", padrao.perfisDescontoCadastroCliente);
    c.perfisServicoNosItens = perfil("ServicoNosItens", padrao.perfisServicoNosItens);
    c.perfisQuantidadeConvertidaDaPrevenda =
        perfil("QuantidadeConvertidaDaPrevenda", padrao.perfisQuantidadeConvertidaDaPrevenda);
    c.perfisUnidadeConvertidaDaPrevenda =
        perfil("UnidadeConvertidaDaPrevenda", padrao.perfisUnidadeConvertidaDaPrevenda);
    c.perfisPrevendasSemBaixa = perfil("PrevendasSemBaixa", padrao.perfisPrevendasSemBaixa);
    c.perfisOrdemServicoFinalizadaNaPrevenda =
        perfil("OrdemServicoFinalizadaNaPrevenda", padrao.perfisOrdemServicoFinalizadaNaPrevenda);
    c.perfisMarkupNaPrevenda = perfil("MarkupNaPrevenda", padrao.perfisMarkupNaPrevenda);
    c.perfisServicoNaDescricaoDaPrevenda =
        perfil("ServicoNaDescricaoDaPrevenda", padrao.perfisServicoNaDescricaoDaPrevenda);
    c.perfisConsultaPrevendaPorNumero = perfil("ConsultaPrevendaPorNumero", padrao.perfisConsultaPrevendaPorNumero);
    c.perfisConsultaPrevendaEstoque = perfil("ConsultaPrevendaEstoque", padrao.perfisConsultaPrevendaEstoque);
    c.perfisCartaoSoHabilita = perfil("CartaoSoHabilita", padrao.perfisCartaoSoHabilita);
    c.perfisAlteraVencimentoCartao = perfil("AlteraVencimentoCartao", padrao.perfisAlteraVencimentoCartao);
    c.perfisDescontoSoEmDinheiro = perfil("DescontoSoEmDinheiro", padrao.perfisDescontoSoEmDinheiro);
    c.perfisDescontoClienteNaPrevenda = perfil("DescontoClienteNaPrevenda", padrao.perfisDescontoClienteNaPrevenda);
    c.perfisDescontoQualquerOrigem = perfil("DescontoQualquerOrigem", padrao.perfisDescontoQualquerOrigem);
    c.perfisOutrasFormasDaPrevenda = perfil("OutrasFormasDaPrevenda", padrao.perfisOutrasFormasDaPrevenda);
    c.perfisCreditoReferenciado = perfil("CreditoReferenciado", padrao.perfisCreditoReferenciado);
    c.perfisCreditoSemConferencia = perfil("CreditoSemConferencia", padrao.perfisCreditoSemConferencia);
    c.perfisCrediarioSeisPrazos = perfil("CrediarioSeisPrazos", padrao.perfisCrediarioSeisPrazos);
    c.perfisComprovanteSem40Colunas = perfil("ComprovanteSem40Colunas", padrao.perfisComprovanteSem40Colunas);
    c.perfisComprovanteConfirmarTroco = perfil("ComprovanteConfirmarTroco", padrao.perfisComprovanteConfirmarTroco);
    c.perfisComprovanteConfirmarLancamento =
        perfil("ComprovanteConfirmarLancamento", padrao.perfisComprovanteConfirmarLancamento);
    c.perfisComprovanteDescricaoDoServico =
        perfil("ComprovanteDescricaoDoServico", padrao.perfisComprovanteDescricaoDoServico);
    c.perfisComprovanteObservacaoDaPrevenda =
        perfil("ComprovanteObservacaoDaPrevenda", padrao.perfisComprovanteObservacaoDaPrevenda);
    c.perfisPedidoA4ObservacoesDeTroca = perfil("PedidoA4ObservacoesDeTroca", padrao.perfisPedidoA4ObservacoesDeTroca);
    c.perfisPedidoA4QuantidadeEOperador =
        perfil("PedidoA4QuantidadeEOperador", padrao.perfisPedidoA4QuantidadeEOperador);
    c.perfisPedidoA4SemDescontoPercentual =
        perfil("PedidoA4SemDescontoPercentual", padrao.perfisPedidoA4SemDescontoPercentual);
    c.perfisPedidoA4PerguntarMeiaFolha = perfil("PedidoA4PerguntarMeiaFolha", padrao.perfisPedidoA4PerguntarMeiaFolha);
    c.perfisPedidoA4SemCodigoDeBarras = perfil("PedidoA4SemCodigoDeBarras", padrao.perfisPedidoA4SemCodigoDeBarras);
    c.perfisPedidoA4ApelidoDoCliente = perfil("PedidoA4ApelidoDoCliente", padrao.perfisPedidoA4ApelidoDoCliente);
    c.perfisPedidoA4DescricaoDoServico = perfil("PedidoA4DescricaoDoServico", padrao.perfisPedidoA4DescricaoDoServico);
    c.perfisPedidoA4SemDescricaoDoServico =
        perfil("PedidoA4SemDescricaoDoServico", padrao.perfisPedidoA4SemDescricaoDoServico);
    c.perfisReciboA4SemLogo = perfil("ReciboA4SemLogo", padrao.perfisReciboA4SemLogo);
    c.perfisDanfeEmitenteSoLogo = perfil("DanfeEmitenteSoLogo", padrao.perfisDanfeEmitenteSoLogo);
    c.perfisContratosDeClientes = perfil("ContratosDeClientes", padrao.perfisContratosDeClientes);
    c.perfisDescontoContasAReceber = perfil("DescontoContasAReceber", padrao.perfisDescontoContasAReceber);
    c.perfisMatrizDoCliente = perfil("MatrizDoCliente", padrao.perfisMatrizDoCliente);
    c.perfisEditarItemNFe = perfil("EditarItemNFe", padrao.perfisEditarItemNFe);
    c.perfisHospitalarEscolherPessoas = perfil("HospitalarEscolherPessoas", padrao.perfisHospitalarEscolherPessoas);
    c.perfisObsNaturezaDanfe = perfil("ObsNaturezaDanfe", padrao.perfisObsNaturezaDanfe);
    c.perfisObsAliquota4EDifalAlagoas = perfil("ObsAliquota4EDifalAlagoas", padrao.perfisObsAliquota4EDifalAlagoas);
    c.perfisObsIsencaoArt20 = perfil("ObsIsencaoArt20", padrao.perfisObsIsencaoArt20);
    c.perfisObsSemReducaoConvenio100 = perfil("ObsSemReducaoConvenio100", padrao.perfisObsSemReducaoConvenio100);
    c.perfisObsMercadoriasIsentasPessoaFisica =
        perfil("ObsMercadoriasIsentasPessoaFisica", padrao.perfisObsMercadoriasIsentasPessoaFisica);
    c.perfisObsConsertoIsento = perfil("ObsConsertoIsento", padrao.perfisObsConsertoIsento);
    c.perfisObsSimplesFederal = perfil("ObsSimplesFederal", padrao.perfisObsSimplesFederal);
    c.perfisObsObservacaoDaPrevenda = perfil("ObsObservacaoDaPrevenda", padrao.perfisObsObservacaoDaPrevenda);
    // Trade names live in a section of their own, so the perfil shorthand can't be used here: it
    // would look for the key under [Perfis] and quietly fall back to the default.
    c.fantasiasObsCreditoIpiSimples = listaDoIni(ini, QStringLiteral("NomesFantasia"), QStringLiteral("ObsCreditoIpiSimples"),
                                            padrao.fantasiasObsCreditoIpiSimples);
    c.fantasiasObsSemCreditoIpiSimples = listaDoIni(ini, QStringLiteral("NomesFantasia"),
                                               QStringLiteral("ObsSemCreditoIpiSimples"),
                                               padrao.fantasiasObsSemCreditoIpiSimples);
    c.perfisBaixaComValorBruto = perfil("BaixaComValorBruto", padrao.perfisBaixaComValorBruto);
    // These entries are person codes, not profile codes or tax numbers, and neither perfilNaLista
    // nor documentoNaLista is applied to them in this file. They are only useful together with the
    // DifalDestinoZeroClientesBA switch.
    c.destinatariosSemDifalDestinoBA = listaDoIni(ini, QStringLiteral("Destinatarios"), QStringLiteral("SemDifalDestinoBA"),
                                             padrao.destinatariosSemDifalDestinoBA);
    // From here on come lists of issuer tax numbers. Their defaults are empty lists, so a key that
    // is missing from [Emissores] leaves the matching switch off for every issuer.
    c.emissoresCreditoSNCsosn500 =
        listaDoIni(ini, emissores, QStringLiteral("CreditoSNCsosn500"), padrao.emissoresCreditoSNCsosn500);
    c.emissoresBloquearConsultaProdutoNFC = listaDoIni(ini, emissores, QStringLiteral("BloquearConsultaProdutoNFC"),
                                                  padrao.emissoresBloquearConsultaProdutoNFC);
    c.emissoresLiberarDescontoProdutosPromocao = listaDoIni(ini, emissores, QStringLiteral("LiberarDescontoProdutosPromocao"),
                                                       padrao.emissoresLiberarDescontoProdutosPromocao);
    // The key ReferenciaInterna exists in both [Perfis] and [Emissores]. The section is what tells
    // them apart: there it holds profile codes, here tax numbers, and calcularPerfilInstalacao
    // accepts a match in either list.
    c.emissoresReferenciaInterna =
        listaDoIni(ini, emissores, QStringLiteral("ReferenciaInterna"), padrao.emissoresReferenciaInterna);
    c.emissoresNumeroPrevendaComoDigitado = listaDoIni(ini, emissores, QStringLiteral("NumeroPrevendaComoDigitado"),
                                                  padrao.emissoresNumeroPrevendaComoDigitado);
    c.emissoresTextoDeServico = listaDoIni(ini, emissores, QStringLiteral("TextoDeServico"), padrao.emissoresTextoDeServico);
    c.emissoresConsultaPrevendaEmTodas = listaDoIni(ini, emissores, QStringLiteral("ConsultaPrevendaEmTodas"),
                                               padrao.emissoresConsultaPrevendaEmTodas);
    // The same shorthand as perfil, bound to [Emissores]. Choosing the wrong one of the two
    // compiles and runs, but reads a key of the other section and so fills the field with its
    // default or with the wrong kind of code.
    auto emissor = [&](const char* chave, const QStringList& p) {
        return listaDoIni(ini, emissores, QString::fromLatin1(chave), p);
    };
    c.emissoresTrocaSeteDias = emissor("TrocaSeteDias", padrao.emissoresTrocaSeteDias);
    c.emissoresReiniciarSelecaoComandas =
        emissor("ReiniciarSelecaoComandas", padrao.emissoresReiniciarSelecaoComandas);
    c.emissoresComprovanteDescricaoDoServico =
        emissor("ComprovanteDescricaoDoServico", padrao.emissoresComprovanteDescricaoDoServico);
    c.emissoresComprovanteDescricao60Colunas =
        emissor("ComprovanteDescricao60Colunas", padrao.emissoresComprovanteDescricao60Colunas);
    // Like ComprovanteDescricaoDoServico above, this key name is also used under [Perfis]; the two
    // lists go to separate fields and are joined only when the switch is calculated.
    c.emissoresComprovanteObservacaoDaPrevenda =
        emissor("ComprovanteObservacaoDaPrevenda", padrao.emissoresComprovanteObservacaoDaPrevenda);
    c.emissoresComprovanteBibliotecaEpson =
        emissor("ComprovanteBibliotecaEpson", padrao.emissoresComprovanteBibliotecaEpson);
    c.emissoresComprovanteBibliotecaBematech =
        emissor("ComprovanteBibliotecaBematech", padrao.emissoresComprovanteBibliotecaBematech);
    c.emissoresReciboBaixaSegundaVia = emissor("ReciboBaixaSegundaVia", padrao.emissoresReciboBaixaSegundaVia);
    c.emissoresDescontoPercentualQualquerOrigem =
        emissor("DescontoPercentualQualquerOrigem", padrao.emissoresDescontoPercentualQualquerOrigem);
    c.emissoresConfirmarPremioFidelidade =
        emissor("ConfirmarPremioFidelidade", padrao.emissoresConfirmarPremioFidelidade);
    c.emissoresExcluirPrevendaAoCancelarPedido =
        emissor("ExcluirPrevendaAoCancelarPedido", padrao.emissoresExcluirPrevendaAoCancelarPedido);
    c.emissoresSemVendedorDoCliente = emissor("SemVendedorDoCliente", padrao.emissoresSemVendedorDoCliente);
    c.emissoresDoisVencimentosPorIntervalo =
        emissor("DoisVencimentosPorIntervalo", padrao.emissoresDoisVencimentosPorIntervalo);
    // Back to profile codes, for the NF-e options and the two recipient groups. These keys sit in
    // the same flat [Perfis] section as the others; the grouping into nested structs happens only
    // in calcularPerfilInstalacao.
    c.perfisIsencaoIcmsNaNFe = perfil("IsencaoIcmsNaNFe", padrao.perfisIsencaoIcmsNaNFe);
    c.perfisSemComprasNet = perfil("SemComprasNet", padrao.perfisSemComprasNet);
    c.perfisSemDataUsoMaterial = perfil("SemDataUsoMaterial", padrao.perfisSemDataUsoMaterial);
    c.perfisNotaSemFinanceiroPrecoLivre = perfil("NotaSemFinanceiroPrecoLivre", padrao.perfisNotaSemFinanceiroPrecoLivre);
    c.perfisIpiHabilitadoNaNFe = perfil("IpiHabilitadoNaNFe", padrao.perfisIpiHabilitadoNaNFe);
    c.perfisDescricaoLongaNaNFe = perfil("DescricaoLongaNaNFe", padrao.perfisDescricaoLongaNaNFe);
    c.perfisCstDeVendaInterestadualNaNFe =
        perfil("CstDeVendaInterestadualNaNFe", padrao.perfisCstDeVendaInterestadualNaNFe);
    c.perfisServicoComTextoEParcelaDoMes =
        perfil("ServicoComTextoEParcelaDoMes", padrao.perfisServicoComTextoEParcelaDoMes);
    c.perfisFinanceiroLivreNoPedido = perfil("FinanceiroLivreNoPedido", padrao.perfisFinanceiroLivreNoPedido);
    c.perfisSemFinanceiroNaNota = perfil("SemFinanceiroNaNota", padrao.perfisSemFinanceiroNaNota);
    c.perfisVendedorSempreLivre = perfil("VendedorSempreLivre", padrao.perfisVendedorSempreLivre);
    c.perfisDescontoNaPrevenda = perfil("DescontoNaPrevenda", padrao.perfisDescontoNaPrevenda);
    c.perfisReferenciaNoPedidoAL = perfil("ReferenciaNoPedidoAL", padrao.perfisReferenciaNoPedidoAL);
    c.perfisFaturaImpressa = perfil("FaturaImpressa", padrao.perfisFaturaImpressa);
    c.perfisImpostosLivresNaConfirmacao = perfil("ImpostosLivresNaConfirmacao", padrao.perfisImpostosLivresNaConfirmacao);
    c.perfisRotuloFuncionario = perfil("RotuloFuncionario", padrao.perfisRotuloFuncionario);
    c.perfisAgruparPedidos = perfil("AgruparPedidos", padrao.perfisAgruparPedidos);
    c.perfisVendedorOperador = perfil("VendedorOperador", padrao.perfisVendedorOperador);
    c.perfisVendedorPadraoDoCliente = perfil("VendedorPadraoDoCliente", padrao.perfisVendedorPadraoDoCliente);
    c.perfisObservacaoDeLote = perfil("ObservacaoDeLote", padrao.perfisObservacaoDeLote);
    c.perfisPrecoSemTipoDoCliente = perfil("PrecoSemTipoDoCliente", padrao.perfisPrecoSemTipoDoCliente);
    c.perfisVendedorLivreNoCliente = perfil("VendedorLivreNoCliente", padrao.perfisVendedorLivreNoCliente);
    return c;
}

// Resolves the path and delegates to the overload above. Nothing is cached, so each call reads the
// file again.
ConfiguracaoPerfil lerConfiguracaoPerfil() {
    return lerConfiguracaoPerfil(caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO)));
}

// Compares whole codes, not prefixes: with the list holding "D", the code "d " matches and "DX"
// does not. An empty list gives false, which is how a key set to an empty value switches a rule
// off for all profiles.
bool perfilNaLista(const QString& vEmpresa, const QStringList& perfis) {
    const QString perfil = normalizarPerfil(vEmpresa);
    // Without this exit a company with no profile code would match a blank entry in a list, since
    // both would normalise to the empty string, and would be given the switch by accident.
    if (perfil.isEmpty()) return false;
    for (const QString& p : perfis)
        if (normalizarPerfil(p) == perfil) return true;
    return false;
}

// Reduces both sides to their digits and compares them as text, so "12.345-6" matches "123456".
// Because the comparison isn't numeric, leading zeros count: "0123" and "123" are different
// numbers, and an entry in the ini file must keep its zeros.
bool documentoNaLista(const QString& documento, const QStringList& lista) {
    const QString digitos = retornarSomenteNumeros(documento);
    // Guards against the match of nothing with nothing: an issuer without a tax number and a list
    // entry made only of punctuation or letters would both reduce to an empty string and compare
    // equal.
    if (digitos.isEmpty()) return false;
    for (const QString& d : lista)
        if (retornarSomenteNumeros(d) == digitos) return true;
    return false;
}

// Depends only on its three arguments, so the same input gives the same switches and a caller can
// pass a configuration built in memory. Each switch is worked out by itself: one profile code can
// turn on several, and no conflict between them is settled here. Two companies with the same
// profile code can still differ in the switches that go by tax number.
PerfilInstalacao calcularPerfilInstalacao(const QString& vEmpresa, const QString& cnpjEmitente,
                                          const ConfiguracaoPerfil& c) {
    PerfilInstalacao p;
    p.atacadoIgualVarejo = perfilNaLista(vEmpresa, c.perfisAtacadoIgualVarejo);
    p.bloquearConsultaProdutoNFC = documentoNaLista(cnpjEmitente, c.emissoresBloquearConsultaProdutoNFC);
    p.liberarDescontoProdutosPromocao = documentoNaLista(cnpjEmitente, c.emissoresLiberarDescontoProdutosPromocao);
    // Either route is enough. With the default lists the profile TISPRUME turns it on whatever the
    // tax number is, while another profile needs its issuer in the [Emissores] list.
    p.procurarProdutoPelaReferenciaInterna = perfilNaLista(vEmpresa, c.perfisReferenciaInterna) ||
                                             documentoNaLista(cnpjEmitente, c.emissoresReferenciaInterna);
    p.regraSTProducaoPropria = perfilNaLista(vEmpresa, c.perfisRegraSTProducaoPropria);
    p.perguntarSTInterestadual = perfilNaLista(vEmpresa, c.perfisPerguntarSTInterestadual);
    p.regrasMaterialDeConstrucao = perfilNaLista(vEmpresa, c.perfisMaterialDeConstrucao);
    p.aliquotaInternaQuandoProdutoSemAliquota = perfilNaLista(vEmpresa, c.perfisAliquotaInternaSemAliquotaProduto);
    p.cstPorTipoDestinatario = perfilNaLista(vEmpresa, c.perfisCstPorTipoDestinatario);
    p.semAjusteCstDistribuidora = perfilNaLista(vEmpresa, c.perfisSemAjusteCstDistribuidora);
    p.regrasEquipamentoAgricola = perfilNaLista(vEmpresa, c.perfisEquipamentoAgricola);
    // Some switches have another name than the field and key that feed them: this one comes from
    // SubstituicaoEscolhidaNoDocumento, and somarVolumesNaNota below from VolumesDaNota. A search
    // for the switch name alone won't find the ini key.
    p.stEscolhidoNoDocumento = perfilNaLista(vEmpresa, c.perfisSubstituicaoEscolhidaNoDocumento);
    p.remessaSTSemTributacao = perfilNaLista(vEmpresa, c.perfisRemessaSTSemTributacao);
    p.difalSemCst40e41 = perfilNaLista(vEmpresa, c.perfisDifalSemCst40e41);
    p.difalDestinoZeroClientesBA = perfilNaLista(vEmpresa, c.perfisDifalDestinoZeroClientesBA);
    // The list is copied whatever the switch on the previous line says. With the defaults, the
    // profile PLUVANSKI gets the switch and the codes 9182 and 5423; VORDEK gets the same two
    // codes with the switch off. A rule must therefore test difalDestinoZeroClientesBA before it
    // uses the list.
    p.destinatariosSemDifalDestinoBA = c.destinatariosSemDifalDestinoBA;
    p.semAliquotaIcmsInterna = perfilNaLista(vEmpresa, c.perfisSemAliquotaIcmsInterna);
    p.regrasOleaginosasAlagoas = perfilNaLista(vEmpresa, c.perfisOleaginosasAlagoas);
    p.motivoDesoneracaoAgropecuario = perfilNaLista(vEmpresa, c.perfisMotivoDesoneracaoAgropecuario);
    // Goes by the issuer's tax number, unlike the tax switches around it. Changing the profile
    // code has no effect on it.
    p.creditoSNCsosn500 = documentoNaLista(cnpjEmitente, c.emissoresCreditoSNCsosn500);
    // The three agreement switches are independent. With the defaults VORDEK gets this one and
    // convenioIcmsComprasNet, TUSPENDRAK gets convenioIcmsCst40 and convenioIcmsComprasNet, and no
    // default profile gets all three.
    p.convenioIcmsPessoaFisica = perfilNaLista(vEmpresa, c.perfisConvenioIcmsPessoaFisica);
    p.convenioIcmsCst40 = perfilNaLista(vEmpresa, c.perfisConvenioIcmsCst40);
    p.convenioIcmsComprasNet = perfilNaLista(vEmpresa, c.perfisConvenioIcmsComprasNet);
    p.atacadoPorQuantidadeGrupo = perfilNaLista(vEmpresa, c.perfisAtacadoPorQuantidadeGrupo);
    // Separate from the wholesale switch on the previous line: with the defaults BREXU gets both,
    // but QUILB gets only this one.
    p.precosAoReprecificar = perfilNaLista(vEmpresa, c.perfisPrecosAoReprecificar);
    p.comissaoPorItem = perfilNaLista(vEmpresa, c.perfisComissaoPorItem);
    p.atacadoPorQuantidadeItem = perfilNaLista(vEmpresa, c.perfisAtacadoPorQuantidadeItem);
    p.somarVolumesNaNota = perfilNaLista(vEmpresa, c.perfisVolumesDaNota);
    p.perguntarCfop5106 = perfilNaLista(vEmpresa, c.perfisPerguntarCfop5106);
    p.quantidadeSoPeloMais = perfilNaLista(vEmpresa, c.perfisQuantidadeSoPeloMais);
    p.solicitarPrecoItem = perfilNaLista(vEmpresa, c.perfisSolicitarPrecoItem);
    p.descricaoEUnidadeLivresNaNFe = perfilNaLista(vEmpresa, c.perfisDescricaoEUnidadeLivresNaNFe);
    p.precosAoCancelarItem = perfilNaLista(vEmpresa, c.perfisPrecosAoCancelarItem);
    p.calculoPrecoUnitarioNaNFe = perfilNaLista(vEmpresa, c.perfisCalculoPrecoUnitarioNaNFe);
    p.codigoPelaReferencia = perfilNaLista(vEmpresa, c.perfisCodigoPelaReferencia);
    p.semEtiquetaBalanca = perfilNaLista(vEmpresa, c.perfisSemEtiquetaBalanca);
    p.validarLotesEmToda = perfilNaLista(vEmpresa, c.perfisValidarLotesEmToda);
    p.confirmarVendedor = perfilNaLista(vEmpresa, c.perfisConfirmarVendedor);
    p.descontoCadastroCliente = perfilNaLista(vEmpresa, c.perfisDescontoCadastroCliente);
    p.servicoNosItens = perfilNaLista(vEmpresa, c.perfisServicoNosItens);
    p.quantidadeConvertidaDaPrevenda = perfilNaLista(vEmpresa, c.perfisQuantidadeConvertidaDaPrevenda);
    p.unidadeConvertidaDaPrevenda = perfilNaLista(vEmpresa, c.perfisUnidadeConvertidaDaPrevenda);
    p.prevendasSemBaixa = perfilNaLista(vEmpresa, c.perfisPrevendasSemBaixa);
    p.ordemServicoFinalizadaNaPrevenda = perfilNaLista(vEmpresa, c.perfisOrdemServicoFinalizadaNaPrevenda);
    p.markupNaPrevenda = perfilNaLista(vEmpresa, c.perfisMarkupNaPrevenda);
    // The issuer list TextoDeServico is used twice, here and for textoDeServico further down. An
    // issuer in it turns on both switches, whereas a profile such as ZUKOPE turns on only this
    // one. Editing that list therefore changes two behaviours, and servicoNosItens is not among
    // them, as it goes by profile code alone.
    p.servicoNaDescricaoDaPrevenda = perfilNaLista(vEmpresa, c.perfisServicoNaDescricaoDaPrevenda) ||
                                     documentoNaLista(cnpjEmitente, c.emissoresTextoDeServico);
    p.consultaPrevendaPorNumero = perfilNaLista(vEmpresa, c.perfisConsultaPrevendaPorNumero);
    p.consultaPrevendaEstoque = perfilNaLista(vEmpresa, c.perfisConsultaPrevendaEstoque);
    // The pre-sale search is set from two sources: the two switches above by profile, this one by
    // issuer. The defaults also differ between those two: VUMBRELKOSTANIDER searches by number but
    // isn't in the stock list.
    p.consultaPrevendaEmTodas = documentoNaLista(cnpjEmitente, c.emissoresConsultaPrevendaEmTodas);
    p.cartaoSoHabilita = perfilNaLista(vEmpresa, c.perfisCartaoSoHabilita);
    p.alteraVencimentoCartao = perfilNaLista(vEmpresa, c.perfisAlteraVencimentoCartao);
    p.descontoSoEmDinheiro = perfilNaLista(vEmpresa, c.perfisDescontoSoEmDinheiro);
    p.descontoClienteNaPrevenda = perfilNaLista(vEmpresa, c.perfisDescontoClienteNaPrevenda);
    p.descontoQualquerOrigem = perfilNaLista(vEmpresa, c.perfisDescontoQualquerOrigem);
    p.outrasFormasDaPrevenda = perfilNaLista(vEmpresa, c.perfisOutrasFormasDaPrevenda);
    p.creditoReferenciado = perfilNaLista(vEmpresa, c.perfisCreditoReferenciado);
    p.creditoSemConferencia = perfilNaLista(vEmpresa, c.perfisCreditoSemConferencia);
    p.crediarioSeisPrazos = perfilNaLista(vEmpresa, c.perfisCrediarioSeisPrazos);
    p.danfeEmitenteSoLogo = perfilNaLista(vEmpresa, c.perfisDanfeEmitenteSoLogo);
    p.contratosDeClientes = perfilNaLista(vEmpresa, c.perfisContratosDeClientes);
    p.descontoContasAReceber = perfilNaLista(vEmpresa, c.perfisDescontoContasAReceber);
    p.matrizDoCliente = perfilNaLista(vEmpresa, c.perfisMatrizDoCliente);
    p.editarItemNFe = perfilNaLista(vEmpresa, c.perfisEditarItemNFe);
    p.hospitalarEscolherPessoas = perfilNaLista(vEmpresa, c.perfisHospitalarEscolherPessoas);
    p.obsNaturezaDanfe = perfilNaLista(vEmpresa, c.perfisObsNaturezaDanfe);
    p.obsAliquota4EDifalAlagoas = perfilNaLista(vEmpresa, c.perfisObsAliquota4EDifalAlagoas);
    p.obsIsencaoArt20 = perfilNaLista(vEmpresa, c.perfisObsIsencaoArt20);
    p.obsSemReducaoConvenio100 = perfilNaLista(vEmpresa, c.perfisObsSemReducaoConvenio100);
    p.obsMercadoriasIsentasPessoaFisica = perfilNaLista(vEmpresa, c.perfisObsMercadoriasIsentasPessoaFisica);
    p.obsConsertoIsento = perfilNaLista(vEmpresa, c.perfisObsConsertoIsento);
    p.obsSimplesFederal = perfilNaLista(vEmpresa, c.perfisObsSimplesFederal);
    p.obsObservacaoDaPrevenda = perfilNaLista(vEmpresa, c.perfisObsObservacaoDaPrevenda);
    // Passed on as read, because this function isn't given the issuer's trade name and can't
    // decide the match. Nothing here trims the names or changes their case, so the code that
    // compares them has to deal with both lists itself, including a name that appears in both.
    p.fantasiasObsCreditoIpiSimples = c.fantasiasObsCreditoIpiSimples;
    p.fantasiasObsSemCreditoIpiSimples = c.fantasiasObsSemCreditoIpiSimples;
    p.baixaComValorBruto = perfilNaLista(vEmpresa, c.perfisBaixaComValorBruto);
    p.numeroPrevendaComoDigitado = documentoNaLista(cnpjEmitente, c.emissoresNumeroPrevendaComoDigitado);
    p.textoDeServico = documentoNaLista(cnpjEmitente, c.emissoresTextoDeServico);
    p.trocaSeteDias = documentoNaLista(cnpjEmitente, c.emissoresTrocaSeteDias);
    p.comandaComoDigitada = perfilNaLista(vEmpresa, c.perfisComandaComoDigitada);
    p.reiniciarSelecaoComandas = documentoNaLista(cnpjEmitente, c.emissoresReiniciarSelecaoComandas);
    p.comprovanteSem40Colunas = perfilNaLista(vEmpresa, c.perfisComprovanteSem40Colunas);
    p.comprovanteConfirmarTroco = perfilNaLista(vEmpresa, c.perfisComprovanteConfirmarTroco);
    p.comprovanteConfirmarLancamento = perfilNaLista(vEmpresa, c.perfisComprovanteConfirmarLancamento);
    // A profile or an issuer match is enough, and comprovanteObservacaoDaPrevenda below works the
    // same way. Its neighbour comprovanteDescricao60Colunas has no profile list and goes by tax
    // number only.
    p.comprovanteDescricaoDoServico = perfilNaLista(vEmpresa, c.perfisComprovanteDescricaoDoServico) ||
                                      documentoNaLista(cnpjEmitente, c.emissoresComprovanteDescricaoDoServico);
    p.comprovanteDescricao60Colunas = documentoNaLista(cnpjEmitente, c.emissoresComprovanteDescricao60Colunas);
    p.comprovanteObservacaoDaPrevenda = perfilNaLista(vEmpresa, c.perfisComprovanteObservacaoDaPrevenda) ||
                                        documentoNaLista(cnpjEmitente, c.emissoresComprovanteObservacaoDaPrevenda);
    // The two library switches come from separate lists, so an issuer entered in both gets both
    // set to true; nothing here prefers one.
    p.comprovanteBibliotecaEpson = documentoNaLista(cnpjEmitente, c.emissoresComprovanteBibliotecaEpson);
    p.comprovanteBibliotecaBematech = documentoNaLista(cnpjEmitente, c.emissoresComprovanteBibliotecaBematech);
    p.reciboBaixaSegundaVia = documentoNaLista(cnpjEmitente, c.emissoresReciboBaixaSegundaVia);
    p.pedidoA4ObservacoesDeTroca = perfilNaLista(vEmpresa, c.perfisPedidoA4ObservacoesDeTroca);
    p.pedidoA4QuantidadeEOperador = perfilNaLista(vEmpresa, c.perfisPedidoA4QuantidadeEOperador);
    p.pedidoA4SemDescontoPercentual = perfilNaLista(vEmpresa, c.perfisPedidoA4SemDescontoPercentual);
    p.pedidoA4PerguntarMeiaFolha = perfilNaLista(vEmpresa, c.perfisPedidoA4PerguntarMeiaFolha);
    p.pedidoA4SemCodigoDeBarras = perfilNaLista(vEmpresa, c.perfisPedidoA4SemCodigoDeBarras);
    p.pedidoA4ApelidoDoCliente = perfilNaLista(vEmpresa, c.perfisPedidoA4ApelidoDoCliente);
    p.pedidoA4DescricaoDoServico = perfilNaLista(vEmpresa, c.perfisPedidoA4DescricaoDoServico);
    // Not the negation of pedidoA4DescricaoDoServico, but a list of its own. With the defaults
    // QUPA sets the former, WUMBRIKO sets this one, and other profiles leave both false, which is
    // a third state that the report has to handle.
    p.pedidoA4SemDescricaoDoServico = perfilNaLista(vEmpresa, c.perfisPedidoA4SemDescricaoDoServico);
    p.reciboA4SemLogo = perfilNaLista(vEmpresa, c.perfisReciboA4SemLogo);
    // Distinct from descontoQualquerOrigem, which is set by profile code: a company can have
    // either one without the other.
    p.descontoPercentualQualquerOrigem = documentoNaLista(cnpjEmitente, c.emissoresDescontoPercentualQualquerOrigem);
    p.confirmarPremioFidelidade = documentoNaLista(cnpjEmitente, c.emissoresConfirmarPremioFidelidade);
    p.excluirPrevendaAoCancelarPedido = documentoNaLista(cnpjEmitente, c.emissoresExcluirPrevendaAoCancelarPedido);
    p.doisVencimentosPorIntervalo = documentoNaLista(cnpjEmitente, c.emissoresDoisVencimentosPorIntervalo);

    // Shorthand for the nested groups below. It tests profile codes only, so a switch that goes by
    // tax number still has to call documentoNaLista directly, as semVendedorDoCliente does.
    auto no = [&](const QStringList& perfis) { return perfilNaLista(vEmpresa, perfis); };
    // Must be a reference, as must form and dest below. A copy would take the assignments and then
    // be dropped, leaving the group inside p with its defaults of false.
    PerfilOpcoesNFe& nfe = p.opcoesNFe;
    nfe.isencaoIcms = no(c.perfisIsencaoIcmsNaNFe);
    nfe.semComprasNet = no(c.perfisSemComprasNet);
    nfe.semDataUsoMaterial = no(c.perfisSemDataUsoMaterial);
    nfe.notaSemFinanceiroPrecoLivre = no(c.perfisNotaSemFinanceiroPrecoLivre);
    nfe.ipiHabilitado = no(c.perfisIpiHabilitadoNaNFe);
    nfe.descricaoLongaNoCodigo = no(c.perfisDescricaoLongaNaNFe);
    nfe.cstDeVendaInterestadual = no(c.perfisCstDeVendaInterestadualNaNFe);
    nfe.servicoComTextoEParcelaDoMes = no(c.perfisServicoComTextoEParcelaDoMes);

    PerfilFormDestinatario& form = p.formDestinatario;
    form.financeiroLivreNoPedido = no(c.perfisFinanceiroLivreNoPedido);
    form.semFinanceiroNaNota = no(c.perfisSemFinanceiroNaNota);
    form.vendedorSempreLivre = no(c.perfisVendedorSempreLivre);
    form.descontoNaPrevenda = no(c.perfisDescontoNaPrevenda);
    form.referenciaNoPedidoAL = no(c.perfisReferenciaNoPedidoAL);
    form.faturaImpressa = no(c.perfisFaturaImpressa);
    form.impostosLivresNaConfirmacao = no(c.perfisImpostosLivresNaConfirmacao);
    form.rotuloFuncionario = no(c.perfisRotuloFuncionario);
    form.agruparPedidos = no(c.perfisAgruparPedidos);

    PerfilDestinatario& dest = p.destinatario;
    dest.vendedorEhOperador = no(c.perfisVendedorOperador);
    dest.vendedorPadraoDoCliente = no(c.perfisVendedorPadraoDoCliente);
    // One ini key, RotuloFuncionario, drives the label on both recipient forms. The value is taken
    // from the form group, so this line has to stay after the one that sets
    // form.rotuloFuncionario; placed earlier it would copy the initial false for every profile.
    dest.rotuloFuncionario = form.rotuloFuncionario;
    dest.observacaoDeLote = no(c.perfisObservacaoDeLote);
    dest.precoSemTipoDoCliente = no(c.perfisPrecoSemTipoDoCliente);
    dest.vendedorLivreNoCliente = no(c.perfisVendedorLivreNoCliente);
    dest.semVendedorDoCliente = documentoNaLista(cnpjEmitente, c.emissoresSemVendedorDoCliente);
    return p;
}

// Joins the two stages for normal use. The file is read on each call, so an edit to the ini file
// shows up in the next result but not in one already held by a caller. The temporary configuration
// is gone after the return; the result keeps its own copies of the lists it carries and doesn't
// refer back to it.
PerfilInstalacao carregarPerfilInstalacao(const QString& vEmpresa, const QString& cnpjEmitente) {
    return calcularPerfilInstalacao(vEmpresa, cnpjEmitente, lerConfiguracaoPerfil());
}
