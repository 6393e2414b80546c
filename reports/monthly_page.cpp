/*
 * Builds the monthly page, a self-contained UTF-8 HTML page of the scan's costs, and writes it
 * beside the costs report. pageRates fixes the tariff in force at each hour of each weekday.
 * openMonthlyPage zeroes the sums and creates the output. addToMonthlyPage feeds each costed call
 * into PageSums: per month, per system, per weekday and hour by pricing tariff, and the charge the
 * call would have had under each tariff in force that day. closeMonthlyPage turns the sums into
 * one string with monthlyPageText: head, header, totals, months, costliest systems, calls by hour
 * per group of weekdays sharing a tariff timetable, and savings at the cheapest tariff. Every text
 * read from a file passes through htmlText.
 */
#include "reports/monthly_page.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/pc/cp437.h"
#include "records/call_charge.h"
#include "records/text_helpers.h"
#include "records/texts.h"
#include "records/version.h"
#include "reports/report_outputs.h"

namespace kavix {

namespace {

// ---- The page's texts, one table per language ----

struct PageTexts {
  // Written into the html element's lang attribute.
  const char* lang;
  const char* title;           // after the node's name
  const char* callsFrom;       // "Calls from " date " to " date
  const char* callsTo;
  const char* noCalls;
  const char* logFile;
  const char* writtenBy;
  const char* totals;
  const char* calls;
  const char* time;            // a column's heading
  const char* timeLong;        // the totals' label: minutes:seconds
  const char* charge;
  const char* tax;
  const char* noTax;
  const char* total;
  const char* months;
  const char* monthsNote;
  const char* month;
  const char* systems;
  const char* systemsNote;
  const char* system;
  // appendSystems adds the number of systems summed, e.g. "Other systems (3)".
  const char* otherSystems;    // "Other systems (N)"
  // Followed by the destination list's file name (PageHeading::listName, escaped).
  const char* notInList;       // "Systems not in KAVIX.CFG"
  const char* hours;
  const char* hoursNote;
  const char* hour;
  const char* quietHours;
  const char* tariffInForce;
  const char* tariff;          // "Tariff 2"
  const char* notCharged;
  const char* noTariff;
  const char* allDay;
  const char* everyDay;
  // Heading of the group with weekday bit 0: calls whose weekday is not 1..7.
  const char* dayUnknown;
  // Joins the last two parts of a long day list only; short lists use ", " throughout.
  const char* andWord;
  const char* savings;
  const char* savingsNote;
  const char* atCheapest;
  const char* difference;
  const char* cheapestTariff;
  const char* savingsNone;
  // Indexed by month − 1.
  const char* monthNames[12];
  // Indexed by weekday − 1, Monday first; weekday 0 has no name and uses dayUnknown.
  const char* dayNames[7];
  const char* dayShortNames[7];
  // "2 January 1995" / "2 de enero de 1995"
  const char* dayOf;
  const char* monthOf;
};

// English texts. The fields are filled in declaration order, so every entry must stay in the same
// place as its field in PageTexts.
const PageTexts englishPageTexts = {
    "en",
    "costs of calls",
    "Calls from ",
    " to ",
    "No costed calls in the log.",
    "Log file",
    "written by Kavix v",
    "Totals",
    "Calls",
    "Time",
    "Time (minutes:seconds)",
    "Charge",
    "Tax",
    "Tax: none",
    "Total",
    "Charge with tax per month",
    "Every month with a costed call; the figure on each bar is its charge with tax.",
    "Month",
    "The systems that cost most",
    "Charge before tax: the ten systems that cost most, the others summed as one line.",
    "System",
    "Other systems",
    "Systems not in ",
    "Calls by hour of the day",
    "Each bar is the number of calls that started in that hour, split by the tariff that priced "
    "them; the shaded columns behind the bars are the tariff in force at each hour on those days.",
    "Hour",
    "Hours without calls are left out.",
    "Tariff in force",
    "Tariff",
    "Not charged",
    "no tariff",
    "all day",
    "Every day",
    "Calls before the log's first date header",
    " and ",
    "The same calls at the cheapest tariff",
    "For each system in the list: what its calls cost, and what the same calls (each with its own "
    "duration, on its own weekday) would have cost under the cheapest of the tariffs in use on "
    "those days, priced by the same rule as every call (initial charge, started steps of the "
    "tariff's step length, step price). The difference is what calling at that tariff's hours "
    "would have saved. Charges before tax.",
    "At the cheapest tariff",
    "Difference",
    "Cheapest tariff and its hours",
    "No system in the list was called.",
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
     "November", "December"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
    " ",
    " ",
};

// Spanish texts, in the same field order. They go into the page as they stand, not through
// htmlText, so they must already be UTF-8 text with no markup characters.
const PageTexts spanishPageTexts = {
    "es",
    "costes de las llamadas",
    "Llamadas del ",
    " al ",
    "Ninguna llamada costeada en el log.",
    "Fichero LOG",
    "escrito por Kavix v",
    "Totales",
    "Llamadas",
    "Tiempo",
    "Tiempo (minutos:segundos)",
    "Importe",
    "IVA",
    "IVA: no",
    "Total",
    "Importe con IVA por mes",
    "Cada mes con una llamada costeada; la cifra de cada barra es su importe con IVA.",
    "Mes",
    "Los sistemas que más cuestan",
    "Importe sin IVA: los diez sistemas que más cuestan, los demás sumados en una línea.",
    "Sistema",
    "Otros sistemas",
    "Sistemas que no están en ",
    "Llamadas por hora del día",
    "Cada barra es el número de llamadas que empezaron en esa hora, repartidas por la tarifa que "
    "las cobró; las columnas sombreadas detrás de las barras son la tarifa vigente a cada hora en "
    "esos días.",
    "Hora",
    "No se muestran las horas sin llamadas.",
    "Tarifa vigente",
    "Tarifa",
    "No cobradas",
    "sin tarifa",
    "todo el día",
    "Todos los días",
    "Llamadas antes de la primera cabecera de fecha del log",
    " y ",
    "Las mismas llamadas en la tarifa más barata",
    "Para cada sistema de la lista: lo que costaron sus llamadas y lo que habrían costado las "
    "mismas llamadas (cada una con su duración, en su día de la semana) en la más barata de las "
    "tarifas en uso esos días, calculado con la misma regla que toda llamada (importe inicial, "
    "pasos empezados de la duración del paso de la tarifa, precio del paso). La diferencia es lo "
    "que se habría ahorrado llamando en las horas de esa tarifa. Importes sin IVA.",
    "En la tarifa más barata",
    "Diferencia",
    "Tarifa más barata y sus horas",
    "No se llamó a ningún sistema de la lista.",
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
     "noviembre", "diciembre"},
    {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"},
    {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"},
    " de ",
    " de ",
};

// ---- The styles ----
//
// Colours are custom properties, set once for light and once for dark mode; the tariffs' colours
// are told apart also by people who do not see red and green apart. Print: black on white, the
// colours kept, no section cut across two pages where it fits on one.
constexpr std::string_view PageStyle = R"css(
:root{color-scheme:light dark;--bg:#ffffff;--fg:#1b1f24;--muted:#59636e;--rule:#d0d7de;--bar:#2f6db5;--band:.17;
--t0:#8c959f;--t1:#0072b2;--t2:#e69f00;--t3:#009e73;--t4:#cc79a7;--t5:#56b4e9;--t6:#d55e00;--t7:#b8a600;--t8:#7b4bb3;--t9:#4d7a1f}
@media (prefers-color-scheme:dark){:root{--bg:#15181c;--fg:#e6e9ec;--muted:#a3adb8;--rule:#3b434c;--bar:#6aa8f0;--band:.28;
--t0:#9aa3ad;--t1:#3a9ad9;--t2:#f0ad2a;--t3:#2fc08f;--t4:#e08fbf;--t5:#7cc8f2;--t6:#ef7a3c;--t7:#d6c637;--t8:#a57ad9;--t9:#80b347}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0 auto;max-width:1100px;padding:12px;background:var(--bg);color:var(--fg);
font:15px/1.4 system-ui,-apple-system,"Segoe UI","DejaVu Sans","Liberation Sans",sans-serif}
h1{font-size:1.45em;margin:.2em 0 .1em;overflow-wrap:anywhere}
h2{font-size:1.15em;margin:1.3em 0 .4em;padding-bottom:.15em;border-bottom:1px solid var(--rule)}
h3{font-size:1em;margin:.9em 0 .3em}
p{margin:.3em 0}
.sub,.note{color:var(--muted)}
.note{font-size:.9em}
.pair{display:grid;grid-template-columns:minmax(0,1fr);gap:10px 28px;align-items:start}
.pair>figure{margin:0;max-width:540px}
@media (min-width:880px){.pair{grid-template-columns:540px minmax(0,1fr)}}
svg{display:block;width:100%;height:auto}
svg text{fill:var(--fg);font-size:13px}
svg text.small{font-size:11px;fill:var(--muted)}
.bar{fill:var(--bar)}
.axis{stroke:var(--muted);stroke-width:1}
.t0{--c:var(--t0)}.t1{--c:var(--t1)}.t2{--c:var(--t2)}.t3{--c:var(--t3)}.t4{--c:var(--t4)}
.t5{--c:var(--t5)}.t6{--c:var(--t6)}.t7{--c:var(--t7)}.t8{--c:var(--t8)}.t9{--c:var(--t9)}
.seg{fill:var(--c)}
.band{fill:var(--c);fill-opacity:var(--band)}
.key{display:inline-block;width:.85em;height:.85em;margin-right:.35em;vertical-align:-.05em;background:var(--c);
-webkit-print-color-adjust:exact;print-color-adjust:exact}
.key.band{opacity:.45}
.legend{list-style:none;padding:0;margin:.4em 0;display:flex;flex-wrap:wrap;gap:.2em 1.2em;font-size:.9em}
table{border-collapse:collapse;font-size:.9em;font-variant-numeric:tabular-nums}
th,td{padding:2px 7px;border-bottom:1px solid var(--rule);text-align:right;vertical-align:top}
th{font-weight:600}
th:first-child,td:first-child{text-align:left}
tfoot td,tfoot th{font-weight:600;border-top:2px solid var(--rule)}
td.text{text-align:left}
caption{caption-side:bottom;text-align:left;font-size:.9em;color:var(--muted);padding-top:.2em}
#months-table td:first-child{white-space:nowrap}
.tiles{display:flex;flex-wrap:wrap;gap:8px;margin:0}
.tiles div{flex:1 1 120px;border:1px solid var(--rule);border-radius:6px;padding:6px 10px}
.tiles dt{font-size:.85em;color:var(--muted)}
.tiles dd{margin:0;font-size:1.35em;font-weight:600;font-variant-numeric:tabular-nums}
.tiles div:last-child{border-color:var(--bar)}
.name{overflow-wrap:anywhere}
@media (max-width:520px){
body{padding:8px;font-size:14px}
svg text{font-size:15px}
svg text.small{font-size:14px}
svg text.odd{display:none}
.tiles div{flex-basis:100px;padding:4px 8px}
.tiles dd{font-size:1.15em}
table{font-size:.85em}
th,td{padding:2px 4px}
table.cards thead{display:none}
table.cards,table.cards tbody,table.cards tfoot,table.cards tr{display:block;width:100%}
table.cards tr{border-bottom:1px solid var(--rule);padding:.3em 0}
table.cards td{display:flex;justify-content:space-between;gap:1em;border:0;padding:1px 0;text-align:right}
table.cards td::before{content:attr(data-label);color:var(--muted);text-align:left}
table.cards td.name{font-weight:600}
table.cards td.name::before{content:none}
}
@page{size:A4;margin:12mm}
@media print{
:root{--bg:#fff;--fg:#000;--muted:#444;--rule:#bbb;--bar:#2f6db5;--band:.2;
--t0:#8c959f;--t1:#0072b2;--t2:#e69f00;--t3:#009e73;--t4:#cc79a7;--t5:#56b4e9;--t6:#d55e00;--t7:#b8a600;--t8:#7b4bb3;--t9:#4d7a1f}
body{max-width:none;padding:0;font-size:8.5pt;line-height:1.25}
h1{font-size:14pt}
h2{font-size:10.5pt;margin:.8em 0 .3em;break-after:avoid}
h3{font-size:9pt;margin:.4em 0 .2em;break-after:avoid}
section,.pair,figure,tr{break-inside:avoid}
.pair{grid-template-columns:minmax(0,56%) minmax(0,max-content);gap:6mm}
.pair>figure{max-width:none}
th,td{padding:0 4px}
.tiles div{padding:2px 6px}
.tiles dd{font-size:11pt}
.bar,.seg,.band{-webkit-print-color-adjust:exact;print-color-adjust:exact}
}
)css";

// ---- Small pieces of text ----

const PageTexts& pageTextsFor(bool english) { return inLanguage(english, englishPageTexts, spanishPageTexts); }

// A coordinate of the charts: tenths at most, never with the locale's decimal comma.
void appendCoordinate(std::string& out, double value) {
  // A NaN or infinite coordinate is written as 0, so the SVG never contains "nan" or "inf".
  if (!std::isfinite(value)) value = 0;
  // Rounded to whole tenths, halves away from zero: 12.34 gives "12.3", 5.0 gives "5", −2.35 gives
  // "−2.4", and −0.04 rounds to 0 and gets no minus sign.
  long long tenths = std::llround(value * 10);
  if (tenths < 0) {
    out.push_back('-');
    tenths = -tenths;
  }
  out += std::to_string(tenths / 10);
  // A zero tenths digit is left out, keeping whole coordinates short.
  if (tenths % 10 != 0) {
    out.push_back('.');
    out.push_back(static_cast<char>('0' + tenths % 10));
  }
}

std::string coordinate(double value) {
  std::string out;
  appendCoordinate(out, value);
  return out;
}

// Unpadded money for table cells and tiles.
std::string money(double amount) { return formatMoney(amount, 0); }

// Cents as money text, with "-" in front of a negative amount.
std::string centsText(std::int64_t cents) {
  std::string out = cents < 0 ? "-" : "";
  // The magnitude is taken in unsigned arithmetic, so even the most negative int64 is negated
  // without overflow. Example: −1234 gives "-12.34", 5 gives "0.05".
  const std::uint64_t magnitude = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  out += std::to_string(magnitude / 100);
  out.push_back('.');
  out.push_back(static_cast<char>('0' + magnitude % 100 / 10));
  out.push_back(static_cast<char>('0' + magnitude % 10));
  return out;
}

// The tax of a charge as the costs report works it out: taxPercent of it when the report shows
// tax, else 0.
double taxOn(double charge, const PageHeading& h) { return h.withTax ? taxOf(charge, h.taxPercent) : 0; }

// "2 January 1995" / "2 de enero de 1995" from year x 10000 + month x 100 + day.
std::string dayText(int day, const PageTexts& t) {
  // Example: 19950102 gives day 2, month 1, year 1995, "2 January 1995". The month is clamped so
  // that a bad middle pair still indexes the name table.
  const int month = std::clamp(day / 100 % 100, 1, 12);
  return std::to_string(day % 100) + t.dayOf + t.monthNames[month - 1] + t.monthOf + std::to_string(day / 10000);
}

// "07" for hour 7 (0..23).
std::string twoDigitHour(int hour) {
  std::string text = "00";
  // Only the last two digits are written, so hours must already be 0..23.
  text[0] = static_cast<char>('0' + hour / 10 % 10);
  text[1] = static_cast<char>('0' + hour % 10);
  return text;
}

// Tariffs 1..MaxTariffs keep their number; any other value, no tariff included, becomes class 0,
// the "not charged" column and colour t0.
int tariffClass(int tariff) { return tariff >= 1 && tariff <= MaxTariffs ? tariff : 0; }

// The days of a kind of day: a run of three or more weekdays as "Monday–Friday", the others one
// by one, the last joined with " and " (short names: "Mon–Fri", "Sat, Sun", all joined by ", ").
std::string daysText(unsigned days, const PageTexts& t, bool shortNames) {
  // `days` is a weekday mask: bit w stands for weekday w (1 = Monday … 7 = Sunday), bit 0 for
  // calls without a known weekday.
  if (days == 1u) return t.dayUnknown;
  // 0xFE is bits 1..7: all seven weekdays, whatever bit 0 holds.
  if ((days & 0xFEu) == 0xFEu) return t.everyDay;
  const char* const* names = shortNames ? t.dayShortNames : t.dayNames;
  std::vector<std::string> parts;
  // Reads runs of consecutive set bits. Example: bits 1..5 give "Monday–Friday"; bits 6 and 7 are
  // a run of two, so "Saturday and Sunday", or "Sat, Sun" short; bits 1 and 3 give "Monday and
  // Wednesday". Bit 0 beside other bits is not named.
  for (int w = 1; w <= DaysPerWeek;) {
    if (!(days >> w & 1u)) {
      ++w;
      continue;
    }
    int last = w;
    while (last < DaysPerWeek && (days >> (last + 1) & 1u)) ++last;
    // Only a run of three or more days becomes a range; a run of two is listed day by day.
    if (last - w >= 2) {
      parts.push_back(std::string(names[w - 1]) + "–" + names[last - 1]);
    } else {
      for (int d = w; d <= last; ++d) parts.push_back(names[d - 1]);
    }
    w = last + 1;
  }
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += !shortNames && i + 1 == parts.size() ? t.andWord : ", ";
    text += parts[i];
  }
  // The weekday names are written in small letters in Spanish; a heading starts with a capital.
  if (!shortNames && !text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// The hours at which `tariff` is in force in the kind of day: "22:00–07:59" (a run across
// midnight is one), runs joined by ", "; "all day" when it is in force at every hour.
std::string hoursText(const WeekdayGroup& group, int tariff, const PageTexts& t) {
  bool on[HoursPerDay];
  int count = 0;
  // on[] marks the hours of this tariff and count how many there are; the two shortcuts below
  // handle all hours and none.
  for (int h = 0; h < HoursPerDay; ++h) count += (on[h] = group.tariffAt[h] == tariff);
  if (count == HoursPerDay) return t.allDay;
  if (count == 0) return "";
  // Start at an hour that begins a run, so a run across midnight is read whole.
  int start = 0;
  while (!(on[start] && !on[(start + HoursPerDay - 1) % HoursPerDay])) ++start;
  std::string text;
  for (int i = 0; i < HoursPerDay;) {
    const int h = (start + i) % HoursPerDay;
    if (!on[h]) {
      ++i;
      continue;
    }
    int length = 1;
    while (i + length < HoursPerDay && on[(h + length) % HoursPerDay]) ++length;
    const int last = (h + length - 1) % HoursPerDay;
    if (!text.empty()) text += ", ";
    text += twoDigitHour(h) + ":00–" + twoDigitHour(last) + ":59";
    i += length;
  }
  return text;
}

std::string tariffName(int tariff, const PageTexts& t) {
  // "Tariff 2" for tariffs 1..MaxTariffs, the no-tariff text for anything else.
  return tariff >= 1 && tariff <= MaxTariffs ? std::string(t.tariff) + " " + std::to_string(tariff) : t.noTariff;
}

// ---- Charts ----

constexpr double ChartWidth = 480;

// One bar of a horizontal bar chart.
struct ChartBar {
  // Label and figure must already be HTML (escaped by the caller); they go into the SVG as they
  // stand.
  std::string label;   // HTML text
  double value = 0;
  std::string figure;  // HTML text
};

// Horizontal bars, the largest filling the room left for bars; each bar's figure just past its
// end. Labels stand left of the bars, or above them (long names) with `labelsAbove`.
std::string horizontalBars(const std::vector<ChartBar>& bars, std::string_view id, std::string_view title,
                           bool labelsAbove) {
  constexpr double LabelRoom = 72;
  constexpr double BarHeight = 16;
  // Room for the longest figure past the longest bar, at the largest size the styles give the
  // charts' text (a phone's): about 9 units a digit.
  std::size_t longestFigure = 0;
  for (const ChartBar& b : bars) longestFigure = std::max(longestFigure, b.figure.size());
  // Example: a longest figure of 7 characters needs 12 + 63 = 75 units, raised to the minimum of
  // 78; one of 10 characters gets 102.
  const double figureRoom = std::max(78.0, 12 + 9 * static_cast<double>(longestFigure));
  const double rowHeight = labelsAbove ? 38 : 24;
  const double barStart = labelsAbove ? 0 : LabelRoom;
  // With labels beside the bars and 78 for figures: 480 − 72 − 78 = 330 units for the largest bar.
  const double fullLength = ChartWidth - barStart - figureRoom;
  double largest = 0;
  for (const ChartBar& b : bars)
    if (std::isfinite(b.value)) largest = std::max(largest, b.value);
  // A top margin of 4 plus one row per bar and 2 below.
  const double height = 6 + rowHeight * static_cast<double>(bars.size());

  std::string svg = "<svg id=\"";
  svg += id;
  svg += "\" viewBox=\"0 0 " + coordinate(ChartWidth) + " " + coordinate(height) +
         "\" role=\"img\" aria-labelledby=\"";
  svg += id;
  svg += "-title\"><title id=\"";
  svg += id;
  svg += "-title\">";
  svg += title;
  svg += "</title>\n";
  double y = 4;
  for (const ChartBar& b : bars) {
    // With labels above, the label's baseline is at y + 12 and the bar starts at y + 16 in a
    // 38-unit row; otherwise the 16-unit bar is centred in a 24-unit row, 4 units from its top.
    const double barTop = labelsAbove ? y + 16 : y + (rowHeight - BarHeight) / 2;
    const double textBaseline = barTop + BarHeight / 2 + 4;
    svg += "<text x=\"0\" y=\"" + coordinate(labelsAbove ? y + 12 : textBaseline) + "\">" + b.label + "</text>";
    // Zero for values not above 0: no rect is drawn and the figure stands just right of barStart.
    const double length = barLength(b.value, largest, fullLength);
    if (length > 0) {
      svg += "<rect class=\"bar\" x=\"" + coordinate(barStart) + "\" y=\"" + coordinate(barTop) + "\" width=\"" +
             coordinate(length) + "\" height=\"" + coordinate(BarHeight) + "\"></rect>";
    }
    svg += "<text x=\"" + coordinate(barStart + length + 4) + "\" y=\"" + coordinate(textBaseline) + "\">" +
           b.figure + "</text>\n";
    y += rowHeight;
  }
  svg += "</svg>";
  return svg;
}

// The calls of one kind of day by hour: the tariff in force shaded behind every hour, each hour's
// calls stacked by the tariff that priced them, the highest stack filling the chart.
std::string hourChart(const std::uint64_t (&calls)[HoursPerDay][PageTariffs], const WeekdayGroup& group,
                      std::string_view id, std::string_view title) {
  constexpr double Left = 30;
  constexpr double Top = 8;
  constexpr double PlotHeight = 170;
  constexpr double Height = Top + PlotHeight + 22;
  // (480 − 30 − 2) / 24 ≈ 18.67 units per hour, the 30 on the left holding the scale's numbers.
  const double column = (ChartWidth - Left - 2) / HoursPerDay;
  // The tallest hour's total over all tariff classes; each segment is scaled to it, so that hour's
  // stack fills PlotHeight.
  std::uint64_t largest = 0;
  for (int h = 0; h < HoursPerDay; ++h) {
    std::uint64_t all = 0;
    for (int t = 0; t < PageTariffs; ++t) all += calls[h][t];
    largest = std::max(largest, all);
  }
  std::string svg = "<svg id=\"";
  svg += id;
  svg += "\" viewBox=\"0 0 " + coordinate(ChartWidth) + " " + coordinate(Height) +
         "\" role=\"img\" aria-labelledby=\"";
  svg += id;
  svg += "-title\"><title id=\"";
  svg += id;
  svg += "-title\">";
  svg += title;
  svg += "</title>\n";
  for (int h = 0; h < HoursPerDay; ++h) {
    const int tariff = group.tariffAt[h];
    // Only hours with a tariff 1..MaxTariffs get a shaded band; hours with no tariff stay blank.
    if (tariff < 1 || tariff > MaxTariffs) continue;
    svg += "<rect class=\"band t" + std::to_string(tariff) + "\" x=\"" + coordinate(Left + h * column) + "\" y=\"" +
           coordinate(Top) + "\" width=\"" + coordinate(column) + "\" height=\"" + coordinate(PlotHeight) + "\"></rect>";
  }
  svg += "\n";
  for (int h = 0; h < HoursPerDay; ++h) {
    // Each hour's stack grows upward from the baseline in class order, class 0 ("not charged") at
    // the bottom; empty classes add nothing.
    double base = Top + PlotHeight;
    for (int t = 0; t < PageTariffs; ++t) {
      const double length = barLength(static_cast<double>(calls[h][t]), static_cast<double>(largest), PlotHeight);
      if (length <= 0) continue;
      base -= length;
      svg += "<rect class=\"seg t" + std::to_string(t) + "\" x=\"" + coordinate(Left + h * column + 2) + "\" y=\"" +
             coordinate(base) + "\" width=\"" + coordinate(column - 4) + "\" height=\"" + coordinate(length) +
             "\"></rect>";
    }
  }
  svg += "\n<line class=\"axis\" x1=\"" + coordinate(Left) + "\" y1=\"" + coordinate(Top + PlotHeight) + "\" x2=\"" +
         coordinate(ChartWidth - 2) + "\" y2=\"" + coordinate(Top + PlotHeight) + "\"></line>";
  svg += "<line class=\"axis\" x1=\"" + coordinate(Left) + "\" y1=\"" + coordinate(Top) + "\" x2=\"" + coordinate(Left) +
         "\" y2=\"" + coordinate(Top + PlotHeight) + "\"></line>";
  // The scale is labelled only at its two ends: the tallest count at the top, 0 at the baseline.
  svg += "<text class=\"small\" x=\"" + coordinate(Left - 4) + "\" y=\"" + coordinate(Top + 8) +
         "\" text-anchor=\"end\">" + std::to_string(largest) + "</text>";
  svg += "<text class=\"small\" x=\"" + coordinate(Left - 4) + "\" y=\"" + coordinate(Top + PlotHeight) +
         "\" text-anchor=\"end\">0</text>\n";
  for (int h = 0; h < HoursPerDay; ++h) {
    // Odd hours carry the class "odd", which the styles hide on narrow screens so the labels do
    // not overlap.
    svg += std::string("<text class=\"small hour") + (h % 2 ? " odd" : "") + "\" x=\"" +
           coordinate(Left + (h + 0.5) * column) + "\" y=\"" + coordinate(Top + PlotHeight + 14) +
           "\" text-anchor=\"middle\">" + twoDigitHour(h) + "</text>";
  }
  svg += "\n</svg>";
  return svg;
}

// ---- Sections ----

void appendHead(std::string& page, const PageSums& sums, const PageHeading& h, const PageTexts& t) {
  page += "<!DOCTYPE html>\r\n<html lang=\"";
  page += t.lang;
  page += "\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n";
  // Nothing but the page's own inline styles: no script, no file, font or address from anywhere.
  page += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\r\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n";
  page += "<meta name=\"color-scheme\" content=\"light dark\">\r\n";
  page += "<meta name=\"generator\" content=\"Kavix v";
  page += KavixVersion;
  page += "\">\r\n<title>" + htmlText(h.systemName) + ": " + t.title;
  // The period is added only when a call was summed; firstDay stays 0 until then.
  if (sums.firstDay != 0) page += ", " + dayText(sums.firstDay, t) + " – " + dayText(sums.lastDay, t);
  page += "</title>\r\n<style>";
  // The styles are copied with "\r" before every "\n", so the whole page keeps CR LF line ends.
  for (const char c : PageStyle) {
    if (c == '\n') page += '\r';
    page += c;
  }
  page += "</style>\r\n</head>\r\n<body>\r\n";
}

void appendHeader(std::string& page, const PageSums& sums, const PageHeading& h, const PageTexts& t) {
  page += "<header>\r\n<h1 id=\"node\">" + htmlText(h.systemName) + "</h1>\r\n<p id=\"period\" class=\"sub\">";
  if (sums.firstDay != 0) {
    // Dates come from the day keys built in addToPageSums, e.g. "Calls from 2 January 1995 to 28
    // February 1995.".
    page += t.callsFrom + dayText(sums.firstDay, t) + t.callsTo + dayText(sums.lastDay, t) + ".";
  } else {
    page += t.noCalls;
  }
  page += "</p>\r\n<p class=\"sub note\">";
  // Only the log's name comes from outside here; it is escaped, the version and the fixed texts
  // are not.
  page += std::string(t.logFile) + " " + htmlText(h.logName) + " · " + t.writtenBy + KavixVersion;
  page += "</p>\r\n</header>\r\n";
}

void appendTotals(std::string& page, const PageSums& sums, const PageHeading& h, const PageTexts& t) {
  // Tax on the total charge itself, not the sum of the months' taxes, as the costs report works it
  // out.
  const double tax = taxOn(sums.total.charge, h);
  page += "<section id=\"totals\">\r\n<h2>";
  page += t.totals;
  page += "</h2>\r\n<dl class=\"tiles\">\r\n";
  auto tile = [&](const std::string& label, const char* id, const std::string& figure) {
    page += "<div><dt>" + label + "</dt><dd id=\"" + id + "\">" + figure + "</dd></div>\r\n";
  };
  tile(t.calls, "total-calls", std::to_string(sums.total.calls));
  tile(t.timeLong, "total-time", billTimeText(sums.total.seconds));
  tile(t.charge, "total-charge", money(sums.total.charge));
  // The tax tile's label carries the percent, e.g. "Tax 16.00 %", or "Tax: none" with a 0.00
  // figure.
  tile(h.withTax ? std::string(t.tax) + " " + formatMoney(h.taxPercent, 0) + " %" : std::string(t.noTax), "total-tax",
       money(tax));
  tile(t.total, "total-with-tax", money(sums.total.charge + tax));
  page += "</dl>\r\n</section>\r\n";
}

void appendMonths(std::string& page, const PageSums& sums, const PageHeading& h, const PageTexts& t) {
  page += "<section id=\"months\">\r\n<h2 id=\"months-heading\">";
  page += t.months;
  page += "</h2>\r\n";
  // With no costed call the section keeps its heading and says so instead of drawing an empty
  // chart.
  if (sums.total.calls == 0) {
    page += "<p>" + std::string(t.noCalls) + "</p>\r\n</section>\r\n";
    return;
  }
  page += "<p class=\"note\">" + std::string(t.monthsNote) + "</p>\r\n<div class=\"pair\">\r\n<figure>";
  std::vector<ChartBar> bars;
  std::string rows;
  // Chart and table are built in one pass over the months, oldest first, listing only months with
  // a call; each bar is the month's charge with tax.
  for (int i = 0; i < BillMonthCount; ++i) {
    const CallSums& m = sums.months[i];
    if (m.calls == 0) continue;
    const double tax = taxOn(m.charge, h);
    // Escaped once and used in both the bar label and the table cell.
    const std::string label = htmlText(billMonthText(i, h.english));
    bars.push_back({label, m.charge + tax, money(m.charge + tax)});
    rows += "<tr><td>" + label + "</td><td>" + std::to_string(m.calls) + "</td><td>" + billTimeText(m.seconds) +
            "</td><td>" + money(m.charge) + "</td><td>" + money(tax) + "</td><td>" + money(m.charge + tax) +
            "</td></tr>\r\n";
  }
  page += horizontalBars(bars, "months-chart", t.months, false);
  page += "</figure>\r\n<table id=\"months-table\">\r\n<thead><tr><th scope=\"col\">" + std::string(t.month) +
          "</th><th scope=\"col\">" + t.calls + "</th><th scope=\"col\">" + t.time + "</th><th scope=\"col\">" +
          t.charge + "</th><th scope=\"col\">" + t.tax + "</th><th scope=\"col\">" + t.total +
          "</th></tr></thead>\r\n<tbody>\r\n" + rows + "</tbody>\r\n</table>\r\n</div>\r\n</section>\r\n";
}

// The name a system has on the page: its name in the list, or the one line of the systems that
// are not in the list.
std::string systemName(int d, const PageRates& rates, const PageHeading& h, const PageTexts& t) {
  // Index 0 holds every call whose destination is outside 1..MaxDestinations, so it is named as
  // the systems not in the list; without a list every system falls under that name.
  if (d == 0 || !rates.destinations) return std::string(t.notInList) + htmlText(h.listName);
  return htmlText(rates.destinations->names[static_cast<std::size_t>(d)]);
}

void appendSystems(std::string& page, const PageSums& sums, const PageRates& rates, const PageHeading& h,
                   const PageTexts& t) {
  constexpr std::size_t Shown = 10;
  page += "<section id=\"systems\">\r\n<h2 id=\"systems-heading\">";
  page += t.systems;
  page += "</h2>\r\n";
  std::vector<int> called;
  for (int d = 0; d < PageSystems; ++d)
    if (sums.systems[d].calls > 0) called.push_back(d);
  if (called.empty()) {
    page += "<p>" + std::string(t.noCalls) + "</p>\r\n</section>\r\n";
    return;
  }
  // Costliest first, then most calls, then list order, so equal systems always appear in the same
  // order.
  std::sort(called.begin(), called.end(), [&](int a, int b) {
    const CallSums& x = sums.systems[a];
    const CallSums& y = sums.systems[b];
    if (x.charge != y.charge) return x.charge > y.charge;
    if (x.calls != y.calls) return x.calls > y.calls;
    return a < b;
  });
  struct Line {
    std::string name;
    CallSums figures;
  };
  std::vector<Line> lines;
  // At most ten systems get their own line.
  for (std::size_t i = 0; i < called.size() && i < Shown; ++i)
    lines.push_back({systemName(called[i], rates, h, t), sums.systems[called[i]]});
  // The rest are summed into one line carrying their number: 13 systems called give ten lines and
  // "Other systems (3)".
  if (called.size() > Shown) {
    Line others{std::string(t.otherSystems) + " (" + std::to_string(called.size() - Shown) + ")", {}};
    for (std::size_t i = Shown; i < called.size(); ++i) {
      const CallSums& f = sums.systems[called[i]];
      others.figures.calls += f.calls;
      others.figures.seconds += f.seconds;
      others.figures.charge += f.charge;
    }
    lines.push_back(others);
  }
  page += "<p class=\"note\">" + std::string(t.systemsNote) + "</p>\r\n<div class=\"pair\">\r\n<figure>";
  std::vector<ChartBar> bars;
  std::string rows;
  for (const Line& line : lines) {
    bars.push_back({line.name, line.figures.charge, money(line.figures.charge)});
    rows += "<tr><td class=\"name\">" + line.name + "</td><td>" + std::to_string(line.figures.calls) + "</td><td>" +
            billTimeText(line.figures.seconds) + "</td><td>" + money(line.figures.charge) + "</td></tr>\r\n";
  }
  // Labels stand above the bars because system names can be longer than the 72 units beside them.
  page += horizontalBars(bars, "systems-chart", t.systems, true);
  page += "</figure>\r\n<table id=\"systems-table\">\r\n<thead><tr><th scope=\"col\">" + std::string(t.system) +
          "</th><th scope=\"col\">" + t.calls + "</th><th scope=\"col\">" + t.time + "</th><th scope=\"col\">" +
          t.charge + "</th></tr></thead>\r\n<tbody>\r\n" + rows + "</tbody>\r\n</table>\r\n</div>\r\n</section>\r\n";
}

void appendHours(std::string& page, const PageSums& sums, const std::vector<WeekdayGroup>& groups,
                 const PageTexts& t) {
  page += "<section id=\"hours\">\r\n<h2 id=\"hours-heading\">";
  page += t.hours;
  page += "</h2>\r\n<p class=\"note\">" + std::string(t.hoursNote) + "</p>\r\n";
  // The legend: every tariff in force on some day or that priced a call, and the calls no tariff
  // priced.
  unsigned shown = 0;
  for (const WeekdayGroup& g : groups) shown |= g.tariffsInUse;
  for (int w = 0; w < PageWeekdays; ++w)
    for (int hour = 0; hour < HoursPerDay; ++hour)
      for (int tariff = 0; tariff < PageTariffs; ++tariff)
        if (sums.hourCalls[w][hour][tariff] > 0) shown |= 1u << tariff;
  page += "<ul class=\"legend\">";
  for (int tariff = 1; tariff < PageTariffs; ++tariff)
    if (shown >> tariff & 1u)
      page += "<li><span class=\"key t" + std::to_string(tariff) + "\"></span>" + tariffName(tariff, t) + "</li>";
  // "Not charged" is listed after the tariffs, matching the table columns.
  if (shown & 1u) page += "<li><span class=\"key t0\"></span>" + std::string(t.notCharged) + "</li>";
  page += "</ul>\r\n";

  for (std::size_t g = 0; g < groups.size(); ++g) {
    const WeekdayGroup& group = groups[g];
    // Each group's calls per hour and class are summed over its weekdays; `priced` keeps only the
    // classes with calls in this group, and these decide the table's columns.
    std::uint64_t calls[HoursPerDay][PageTariffs] = {};
    unsigned priced = 0;
    for (int w = 0; w < PageWeekdays; ++w) {
      // The unknown-day group has only bit 0, so it sums weekday 0.
      if (!(group.days >> w & 1u)) continue;
      for (int hour = 0; hour < HoursPerDay; ++hour)
        for (int tariff = 0; tariff < PageTariffs; ++tariff) {
          calls[hour][tariff] += sums.hourCalls[w][hour][tariff];
          if (sums.hourCalls[w][hour][tariff] > 0) priced |= 1u << tariff;
        }
    }
    const std::string id = "hours-" + std::to_string(g + 1);
    const std::string days = daysText(group.days, t, false);
    page += "<h3 id=\"" + id + "-heading\">" + days + "</h3>\r\n<p class=\"note\">";
    bool first = true;
    for (int tariff = 1; tariff < PageTariffs; ++tariff) {
      if (!(group.tariffsInUse >> tariff & 1u)) continue;
      page += (first ? "" : " · ") + tariffName(tariff, t) + ": " + hoursText(group, tariff, t);
      first = false;
    }
    // A group with no tariff in force, such as the unknown-day group, gets the no-tariff text in
    // place of a timetable.
    if (first) page += t.noTariff;
    page += "</p>\r\n<div class=\"pair\">\r\n<figure>";
    page += hourChart(calls, group, id + "-chart", std::string(t.hours) + ": " + days);
    page += "</figure>\r\n<table id=\"" + id + "-table\">\r\n<caption>" + std::string(t.quietHours) +
            "</caption>\r\n<thead><tr><th scope=\"col\">" + std::string(t.hour) +
            "</th><th scope=\"col\">" + t.tariffInForce + "</th>";
    for (int tariff = 1; tariff < PageTariffs; ++tariff)
      if (priced >> tariff & 1u) page += "<th scope=\"col\">" + tariffName(tariff, t) + "</th>";
    if (priced & 1u) page += "<th scope=\"col\">" + std::string(t.notCharged) + "</th>";
    page += "<th scope=\"col\">" + std::string(t.calls) + "</th></tr></thead>\r\n<tbody>\r\n";
    for (int hour = 0; hour < HoursPerDay; ++hour) {
      std::uint64_t all = 0;
      for (int tariff = 0; tariff < PageTariffs; ++tariff) all += calls[hour][tariff];
      // Hours without calls get no row; the caption says so.
      if (all == 0) continue;
      page += "<tr><td>" + twoDigitHour(hour) + "</td><td>";
      const int inForce = group.tariffAt[hour];
      // A dash when no tariff is in force at that hour.
      page += inForce >= 1 && inForce <= MaxTariffs ? std::to_string(inForce) : "–";
      page += "</td>";
      // Example: with classes 0 and 2 priced, the columns are "Tariff 2" and then "Not charged",
      // matching the heading row above.
      for (int tariff = 1; tariff <= PageTariffs; ++tariff) {
        const int index = tariff % PageTariffs;  // the tariffs first, "not charged" last
        if (!(priced >> index & 1u)) continue;
        page += "<td>" + std::to_string(calls[hour][index]) + "</td>";
      }
      page += "<td>" + std::to_string(all) + "</td></tr>\r\n";
    }
    page += "</tbody>\r\n</table>\r\n</div>\r\n";
  }
  page += "</section>\r\n";
}

void appendSavings(std::string& page, const PageSums& sums, const std::vector<WeekdayGroup>& groups,
                   const PageRates& rates, const PageHeading& h, const PageTexts& t) {
  page += "<section id=\"savings\">\r\n<h2 id=\"savings-heading\">";
  page += t.savings;
  page += "</h2>\r\n<p class=\"note\">" + std::string(t.savingsNote) + "</p>\r\n";
  const std::vector<SavingsLine> lines = savingsLines(sums, groups);
  if (lines.empty()) {
    page += "<p>" + std::string(t.savingsNone) + "</p>\r\n</section>\r\n";
    return;
  }
  // The headings double as each cell's data-label, which the narrow-screen styles show before the
  // value when the table is laid out as cards.
  const std::string head[] = {t.system, t.calls, t.charge, t.atCheapest, t.difference, t.cheapestTariff};
  page += "<table id=\"savings-table\" class=\"cards\">\r\n<thead><tr>";
  for (const std::string& label : head) page += "<th scope=\"col\">" + label + "</th>";
  page += "</tr></thead>\r\n<tbody>\r\n";
  auto cell = [&](int column, const std::string& text, const char* cls = nullptr) {
    page += "<td";
    if (cls) page += std::string(" class=\"") + cls + "\"";
    // The name cell gets no label; the styles hide it in card layout.
    if (column > 0) page += " data-label=\"" + head[column] + "\"";
    page += ">" + text + "</td>";
  };
  std::int64_t chargeCents = 0;
  std::int64_t cheapestCents = 0;
  std::uint64_t calls = 0;
  for (const SavingsLine& line : lines) {
    // Each line's amounts are turned into whole cents before they are shown and added up, so the
    // footer totals equal the sum of the rows as printed.
    const std::int64_t charge = moneyCents(line.charge);
    const std::int64_t cheapest = moneyCents(line.cheapest);
    chargeCents += charge;
    cheapestCents += cheapest;
    calls += line.calls;
    std::string tariffs;
    for (const SavingsPart& part : line.parts) {
      if (!tariffs.empty()) tariffs += "<br>";
      // One line per group of weekdays the system was called on, e.g. "Mon–Fri: Tariff 2,
      // 22:00–07:59".
      tariffs += daysText(groups[static_cast<std::size_t>(part.group)].days, t, true) + ": ";
      tariffs += tariffName(part.tariff, t);
      // A part with no tariff has no hours to show.
      if (part.tariff != NoTariff) tariffs += ", " + hoursText(groups[static_cast<std::size_t>(part.group)], part.tariff, t);
    }
    page += "<tr>";
    cell(0, systemName(line.destination, rates, h, t), "name");
    cell(1, std::to_string(line.calls));
    cell(2, centsText(charge));
    cell(3, centsText(cheapest));
    cell(4, centsText(charge - cheapest));
    cell(5, tariffs, "text");
    page += "</tr>\r\n";
  }
  page += "</tbody>\r\n<tfoot><tr>";
  cell(0, t.total, "name");
  cell(1, std::to_string(calls));
  cell(2, centsText(chargeCents));
  cell(3, centsText(cheapestCents));
  cell(4, centsText(chargeCents - cheapestCents));
  cell(5, "", "text");
  page += "</tr></tfoot>\r\n</table>\r\n</section>\r\n";
}

}  // namespace

std::string monthlyPageName(std::string_view costsReportName) {
  return besideCostsReport(costsReportName, MonthlyPageFileName);
}

PageRates pageRates(const DestinationList& destinations, const StepPrices& prices, const TariffTable& tariffs,
                    int tariffCount) {
  PageRates rates;
  // Only the list's address is kept: the destination list must outlive the rates and any page
  // built from them.
  rates.destinations = &destinations;
  rates.prices = prices;
  // Weekday 0, the unknown day, has no tariff at any hour.
  for (int h = 0; h < HoursPerDay; ++h) rates.tariffAt[0][h] = NoTariff;
  for (int w = 1; w <= DaysPerWeek; ++w)
    for (int h = 0; h < HoursPerDay; ++h)
      rates.tariffAt[w][h] = static_cast<std::uint8_t>(tariffFor(tariffs, tariffCount, w, h == 0 ? HoursPerDay : h));
  for (int w = 0; w < PageWeekdays; ++w)
    for (int h = 0; h < HoursPerDay; ++h) rates.tariffsOnDay[w] |= 1u << tariffClass(rates.tariffAt[w][h]);
  return rates;
}

void addToPageSums(PageSums& sums, const CostedCall& call, const PageRates& rates) {
  // A negative duration counts as 0 seconds in the sums.
  const auto seconds = static_cast<std::uint64_t>(std::max<std::int64_t>(call.seconds, 0));
  // Destinations outside 1..MaxDestinations are all summed as system 0, and weekdays outside 1..7
  // as weekday 0.
  const int d = call.destination >= 1 && call.destination <= MaxDestinations ? call.destination : 0;
  const int w = call.date.weekday >= 1 && call.date.weekday <= DaysPerWeek ? call.date.weekday : 0;
  const int hour = std::clamp(call.hour, 0, HoursPerDay - 1);
  // The one call goes into its month, its system and the totals alike.
  for (CallSums* f : {&sums.months[billMonthIndex(call.date.year, call.date.month)], &sums.systems[d], &sums.total})
    addCall(*f, seconds, call.charge);
  sums.hourCalls[w][hour][tariffClass(call.tariff)] += 1;
  sums.dayCalls[d][w] += 1;
  sums.dayCharge[d][w] += call.charge;
  // The same call under every tariff in force at some hour of its weekday, by the one cost rule.
  if (d != 0 && rates.destinations) {
    const std::uint32_t inUse = rates.tariffsOnDay[w];
    // The duration is clamped into 32 bits for destinationCallCharge; a clamped duration no longer
    // equals call.seconds, so such a call is priced again even under its own tariff.
    const auto duration = static_cast<std::int32_t>(std::clamp<std::int64_t>(call.seconds, std::numeric_limits<std::int32_t>::min(),
                                                                             std::numeric_limits<std::int32_t>::max()));
    // The tariffs in force (bits 1..9 of the mask), one after the other.
    for (std::uint32_t left = inUse & ~1u; left != 0; left &= left - 1) {
      const int tariff = std::countr_zero(left);
      // Under the tariff that priced it, the call costs its charge (the one rule, with the same
      // duration and prices): not worked out again. A duration cut to 32 bits is.
      const bool priced = tariff == call.tariff && duration == call.seconds;
      sums.chargeUnder[d][w][tariff] +=
          priced ? call.charge : destinationCallCharge(*rates.destinations, d, tariff, duration, rates.prices);
    }
  }
  // The day key is year × 10000 + month × 100 + day, clamped like the bill's months, so keys
  // compare in date order: 2 January 1995 is 19950102.
  const int day = std::clamp(call.date.year, BillFirstYear, BillLastYear) * 10000 +
                  std::clamp(call.date.month, 1, 12) * 100 + std::clamp(call.date.day, 1, 31);
  // firstDay 0 means no call yet.
  if (sums.firstDay == 0 || day < sums.firstDay) sums.firstDay = day;
  if (day > sums.lastDay) sums.lastDay = day;
}

std::vector<WeekdayGroup> weekdayGroups(const PageRates& rates, bool withUnknownDay) {
  std::vector<WeekdayGroup> groups;
  // Weekdays with identical 24-hour tariff rows share one group, in order of their first weekday.
  // Example: Monday–Friday alike and Saturday and Sunday alike give two groups, days 0x3E and
  // 0xC0.
  for (int w = 1; w <= DaysPerWeek; ++w) {
    std::array<std::uint8_t, HoursPerDay> row{};
    std::copy(std::begin(rates.tariffAt[w]), std::end(rates.tariffAt[w]), row.begin());
    auto same = std::find_if(groups.begin(), groups.end(), [&](const WeekdayGroup& g) { return g.tariffAt == row; });
    if (same == groups.end()) {
      WeekdayGroup g;
      g.tariffAt = row;
      for (std::uint8_t tariff : row)
        if (tariff >= 1 && tariff <= MaxTariffs) g.tariffsInUse |= 1u << tariff;
      groups.push_back(g);
      same = groups.end() - 1;
    }
    same->days |= 1u << w;
  }
  // The unknown-day group comes last, with no tariff at any hour, and only when some call had no
  // weekday.
  if (withUnknownDay) {
    WeekdayGroup g;
    g.days = 1u;
    g.tariffAt.fill(NoTariff);
    groups.push_back(g);
  }
  return groups;
}

std::vector<SavingsLine> savingsLines(const PageSums& sums, const std::vector<WeekdayGroup>& groups) {
  std::vector<SavingsLine> lines;
  // From 1: only systems in the list have charges under other tariffs.
  for (int d = 1; d < PageSystems; ++d) {
    if (sums.systems[d].calls == 0) continue;
    SavingsLine line;
    line.destination = d;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      SavingsPart part;
      part.group = static_cast<int>(g);
      std::uint64_t calls = 0;
      double under[PageTariffs] = {};
      for (int w = 0; w < PageWeekdays; ++w) {
        if (!(groups[g].days >> w & 1u)) continue;
        calls += sums.dayCalls[d][w];
        part.charge += sums.dayCharge[d][w];
        for (int tariff = 1; tariff < PageTariffs; ++tariff) under[tariff] += sums.chargeUnder[d][w][tariff];
      }
      // Groups on which this system was not called get no part.
      if (calls == 0) continue;
      // While part.tariff is still NoTariff, the first tariff in use is taken whatever its sum,
      // then any lower one; so the cheapest is the lowest of the tariffs in use, and stays the
      // actual charge only when the group has none.
      part.cheapest = part.charge;
      for (int tariff = 1; tariff < PageTariffs; ++tariff) {
        if (!(groups[g].tariffsInUse >> tariff & 1u)) continue;
        if (part.tariff == NoTariff || under[tariff] < part.cheapest) {
          part.tariff = tariff;
          part.cheapest = under[tariff];
        }
      }
      line.calls += calls;
      line.charge += part.charge;
      line.cheapest += part.cheapest;
      line.parts.push_back(part);
    }
    lines.push_back(std::move(line));
  }
  // Largest difference first, then largest charge, then list order.
  std::sort(lines.begin(), lines.end(), [](const SavingsLine& a, const SavingsLine& b) {
    const double x = a.charge - a.cheapest;
    const double y = b.charge - b.cheapest;
    if (x != y) return x > y;
    if (a.charge != b.charge) return a.charge > b.charge;
    return a.destination < b.destination;
  });
  return lines;
}

std::string monthlyPageText(const PageSums& sums, const PageRates& rates, const PageHeading& heading) {
  const PageTexts& t = pageTextsFor(heading.english);
  bool unknownDay = false;
  // The unknown-day group is needed only when some system has calls on weekday 0.
  for (int d = 0; d < PageSystems; ++d) unknownDay = unknownDay || sums.dayCalls[d][0] > 0;
  // The groups are built once and shared by the hour and savings sections, so both name the days
  // alike.
  const std::vector<WeekdayGroup> groups = weekdayGroups(rates, unknownDay);
  std::string page;
  appendHead(page, sums, heading, t);
  appendHeader(page, sums, heading, t);
  page += "<main>\r\n";
  appendTotals(page, sums, heading, t);
  appendMonths(page, sums, heading, t);
  appendSystems(page, sums, rates, heading, t);
  appendHours(page, sums, groups, t);
  appendSavings(page, sums, groups, rates, heading, t);
  page += "</main>\r\n</body>\r\n</html>\r\n";
  return page;
}

std::string htmlText(std::string_view cp437Text) {
  std::string out;
  out.reserve(cp437Text.size());
  for (const unsigned char c : cp437Text) {
    switch (c) {
      // The five characters with a meaning in HTML are escaped, so a name can sit in text or in an
      // attribute.
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control bytes and 127 become "?", so the page holds no control byte except its own line
        // ends.
        if (c < 32 || c == 127) {
          out.push_back('?');
        } else if (c < 128) {
          out.push_back(static_cast<char>(c));
        } else if (c == 0xFF) {
          // The screen shows the no-break space as a plain space; the page keeps what the byte is.
          appendUtf8(out, U'\u00A0');
        } else {
          // Every other byte from 128 up is mapped through the CP437 table and written as UTF-8.
          appendUtf8(out, cp437ToUnicode[c]);
        }
    }
  }
  return out;
}

double barLength(double value, double largest, double full) {
  // `!(value > 0)` also rejects NaN. Example: value 3 of largest 12 with full 330 gives 82.5.
  if (!(value > 0) || !(largest > 0) || !std::isfinite(value) || !std::isfinite(largest)) return 0;
  return full * std::min(value / largest, 1.0);
}

void openMonthlyPage(MonthlyPage& page, std::string_view dosPath, const PageRates& rates) {
  // A page begins with nothing in it; an output still open is dropped: its file never takes the
  // page's name.
  page = MonthlyPage{};
  // The rates are stored in the page and used by every addToMonthlyPage until it closes.
  page.rates = rates;
  nameReportOutput(page.out, dosPath);
  createReportOutput(page.out);
  page.open = true;
}

void addToMonthlyPage(MonthlyPage& page, const CostedCall& call) {
  if (!page.open) return;
  addToPageSums(page.sums, call, page.rates);
}

void closeMonthlyPage(MonthlyPage& page, const PageHeading& heading) {
  if (!page.open) return;
  // Cleared first, so any later add or close on this page does nothing.
  page.open = false;
  // The page is UTF-8 text with CR LF line ends; a control byte that is not one of them would be
  // written as "?" (there is none: every text from outside went through htmlText).
  writeReportBytes(page.out, monthlyPageText(page.sums, page.rates, heading), true);
  closeReportOutput(page.out);
}

}  // namespace kavix
