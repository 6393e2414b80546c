// The pieces of the monthly page: the sums kept per call, the savings figure worked out by hand,
// the kinds of day and their tariff hours, the escaping of texts from outside, and the scale of
// the charts (the highest bar fills its chart, a month without a charge draws no bar).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "records/call_charge.h"
#include "records/destination_list.h"
#include "records/hour_grid.h"
#include "records/system_settings.h"
#include "reports/monthly_page.h"

namespace kavix {
namespace {

// Tariff 1 on weekdays 08:00-21:59; tariff 2 on weekdays 22:00-07:59 and all day at the weekend
// (the hours of the masks: index h is clock hour h, index 24 the hour 00).
TariffTable dayAndNightTariffs() {
  TariffTable table;
  for (int day = 1; day <= DaysPerWeek; ++day) {
    for (int clock = 0; clock < 24; ++clock) {
      const int index = clock == 0 ? 24 : clock;
      const bool daytime = day <= 5 && clock >= 8 && clock <= 21;
      setTariffHour(table.at(daytime ? 1 : 2, day), index, true);
    }
  }
  return table;
}

// Destination 1 "Norte BBS": 10 per call, steps of 30 s under tariff 1 and 60 s under tariff 2;
// destination 2 "Sur": 2 per call, steps of 45 s under both.
DestinationList twoDestinations() {
  DestinationList list;
  list.count = 2;
  list.names[1] = "Norte BBS";
  list.names[2] = "Sur";
  list.charges[0][1] = 10;
  list.charges[1][1] = 30;
  list.charges[2][1] = 60;
  list.charges[0][2] = 2;
  list.charges[1][2] = 45;
  list.charges[2][2] = 45;
  return list;
}

CostedCall call(int weekday, int day, int hour, int destination, int seconds, int tariff, double charge) {
  CostedCall c;
  c.date = CalendarDate{1995, 1, day, weekday};
  c.hour = hour;
  c.destination = destination;
  c.seconds = seconds;
  c.tariff = tariff;
  c.charge = charge;
  return c;
}

// The part of the page from `start` up to the end of the element it opens (`end`).
std::string pagePart(const std::string& page, const std::string& start, const std::string& end) {
  const std::size_t from = page.find(start);
  if (from == std::string::npos) return {};
  const std::size_t to = page.find(end, from);
  return page.substr(from, to == std::string::npos ? std::string::npos : to + end.size() - from);
}

struct Rect {
  std::string cls;
  double x, y, width, height;
};

std::vector<Rect> rects(const std::string& svg) {
  std::vector<Rect> found;
  const std::regex rect(R"re(<rect class="([^"]*)" x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)" height="([-0-9.]+)")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it)
    found.push_back({(*it)[1], std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), std::stod((*it)[5])});
  return found;
}

class MonthlyPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list_ = twoDestinations();
    rates_ = pageRates(list_, StepPrices{5, 7}, dayAndNightTariffs(), 2);
    heading_.systemName = "Puerto Azul BBS";
    heading_.logName = "FD.LOG";
    heading_.listName = "KAVIX.CFG";
    heading_.taxPercent = 16;
    heading_.withTax = true;
  }

  DestinationList list_;
  PageRates rates_;
  PageSums sums_;
  PageHeading heading_;
};

TEST_F(MonthlyPageTest, TheTariffInForceIsTheCostingsAtEveryHour) {
  for (int w = 1; w <= DaysPerWeek; ++w)
    for (int h = 0; h < 24; ++h) {
      SCOPED_TRACE("weekday " + std::to_string(w) + " hour " + std::to_string(h));
      EXPECT_EQ(rates_.tariffAt[w][h], tariffFor(dayAndNightTariffs(), 2, w, h == 0 ? 24 : h));
      EXPECT_EQ(rates_.tariffAt[w][h], w <= 5 && h >= 8 && h <= 21 ? 1 : 2);
    }
  for (int h = 0; h < 24; ++h) EXPECT_EQ(rates_.tariffAt[0][h], NoTariff);
  // The tariffs of each day: day and night on weekdays, night alone at the weekend, none on day 0.
  for (int w = 0; w <= DaysPerWeek; ++w)
    EXPECT_EQ(rates_.tariffsOnDay[w], w == 0 ? 1u : w <= 5 ? 0b110u : 0b100u) << "weekday " << w;
}

TEST_F(MonthlyPageTest, SumsPerMonthSystemWeekdayHourAndTariff) {
  CostedCall late = call(2, 31, 23, 1, 113, 2, 20);
  late.date.month = 12;
  late.date.year = 1994;
  const CostedCall calls[] = {
      call(1, 2, 10, 1, 40, 1, 20),  // Monday 2 January 1995
      late,                          // Saturday 31 December 1994 (the weekday is the log's)
      call(3, 4, 9, 2, 60, 1, 12),
      call(3, 4, 9, 0, 75, 0, 0),    // a system not in the list
      call(0, 4, 0, 2, 30, 2, 7),    // before the first date header
  };
  for (const CostedCall& c : calls) addToPageSums(sums_, c, rates_);

  EXPECT_EQ(sums_.total.calls, 5u);
  EXPECT_EQ(sums_.total.seconds, 40u + 113 + 60 + 75 + 30);
  EXPECT_DOUBLE_EQ(sums_.total.charge, 59);
  const CallSums& january = sums_.months[billMonthIndex(1995, 1)];
  const CallSums& december = sums_.months[billMonthIndex(1994, 12)];
  EXPECT_EQ(january.calls, 4u);
  EXPECT_DOUBLE_EQ(january.charge, 39);
  EXPECT_EQ(december.calls, 1u);
  EXPECT_EQ(december.seconds, 113u);
  EXPECT_EQ(sums_.systems[0].calls, 1u);
  EXPECT_DOUBLE_EQ(sums_.systems[0].charge, 0);
  EXPECT_EQ(sums_.systems[1].calls, 2u);
  EXPECT_EQ(sums_.systems[2].seconds, 90u);
  EXPECT_EQ(sums_.hourCalls[1][10][1], 1u);
  EXPECT_EQ(sums_.hourCalls[2][23][2], 1u);
  EXPECT_EQ(sums_.hourCalls[3][9][1], 1u);
  EXPECT_EQ(sums_.hourCalls[3][9][0], 1u);
  EXPECT_EQ(sums_.hourCalls[0][0][2], 1u);
  EXPECT_EQ(sums_.dayCalls[2][3], 1u);
  EXPECT_EQ(sums_.dayCalls[2][0], 1u);
  EXPECT_EQ(sums_.firstDay, 19941231);
  EXPECT_EQ(sums_.lastDay, 19950104);
  // A call of a system not in the list, or on a day without a weekday, has no other price.
  for (int t = 0; t < PageTariffs; ++t) {
    EXPECT_EQ(sums_.chargeUnder[0][3][t], 0);
    EXPECT_EQ(sums_.chargeUnder[2][0][t], 0);
  }
}

// Worked by hand (step price 5, 7 s to connect):
//   Mon 10:00 Norte 0:40, tariff 1: 47/30 = 1.57 -> 10 + 5 + 5 = 20; under tariff 2: 47/60 ->
//     one started step: 10 + 5 = 15
//   Tue 23:00 Norte 1:53, tariff 2: 120/60 = 2 exactly -> 10 + 10 = 20; under tariff 1: 120/30 =
//     4 -> 10 + 20 = 30
//   Sat 11:00 Norte 2:00, tariff 2 (the only one at the weekend): 127/60 -> 3 steps: 25
//   Wed 09:00 Sur 1:00, tariff 1: 67/45 -> 2 steps: 2 + 10 = 12; the same under tariff 2
// Norte on weekdays: 40 as priced, 50 under tariff 1, 35 under tariff 2: the cheapest is tariff 2
// (its hours 22:00-07:59), 5 less; at the weekend 25 and 25. Norte: 65, 60, difference 5. Sur:
// 12 and 12 under either: tariff 1, the lower number, no difference.
TEST_F(MonthlyPageTest, TheSavingsAreTheSameCallsPricedAtTheCheapestTariffInUse) {
  const CostedCall calls[] = {
      call(1, 2, 10, 1, 40, 1, 20),
      call(2, 3, 23, 1, 113, 2, 20),
      call(6, 7, 11, 1, 120, 2, 25),
      call(3, 4, 9, 2, 60, 1, 12),
  };
  for (const CostedCall& c : calls) addToPageSums(sums_, c, rates_);
  // The charge under the tariff that priced a call is the costing's own figure.
  EXPECT_EQ(sums_.chargeUnder[1][1][1], destinationCallCharge(list_, 1, 1, 40, StepPrices{5, 7}));
  EXPECT_DOUBLE_EQ(sums_.chargeUnder[1][1][1], 20);
  EXPECT_DOUBLE_EQ(sums_.chargeUnder[1][1][2], 15);
  EXPECT_DOUBLE_EQ(sums_.chargeUnder[1][2][1], 30);
  EXPECT_DOUBLE_EQ(sums_.chargeUnder[1][6][1], 0) << "tariff 1 is not in use at the weekend";
  EXPECT_DOUBLE_EQ(sums_.chargeUnder[1][6][2], 25);

  const std::vector<WeekdayGroup> groups = weekdayGroups(rates_, false);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].days, 0x3Eu);  // Monday..Friday
  EXPECT_EQ(groups[1].days, 0xC0u);  // Saturday and Sunday
  EXPECT_EQ(groups[0].tariffsInUse, 0x6u);
  EXPECT_EQ(groups[1].tariffsInUse, 0x4u);

  const std::vector<SavingsLine> lines = savingsLines(sums_, groups);
  ASSERT_EQ(lines.size(), 2u);
  const SavingsLine& norte = lines[0];
  EXPECT_EQ(norte.destination, 1);
  EXPECT_EQ(norte.calls, 3u);
  EXPECT_DOUBLE_EQ(norte.charge, 65);
  EXPECT_DOUBLE_EQ(norte.cheapest, 60);
  ASSERT_EQ(norte.parts.size(), 2u);
  EXPECT_EQ(norte.parts[0].group, 0);
  EXPECT_EQ(norte.parts[0].tariff, 2);
  EXPECT_DOUBLE_EQ(norte.parts[0].charge, 40);
  EXPECT_DOUBLE_EQ(norte.parts[0].cheapest, 35);
  EXPECT_EQ(norte.parts[1].tariff, 2);
  EXPECT_DOUBLE_EQ(norte.parts[1].cheapest, 25);
  const SavingsLine& sur = lines[1];
  EXPECT_EQ(sur.destination, 2);
  EXPECT_DOUBLE_EQ(sur.charge, 12);
  EXPECT_DOUBLE_EQ(sur.cheapest, 12);
  ASSERT_EQ(sur.parts.size(), 1u);
  EXPECT_EQ(sur.parts[0].tariff, 1);

  // The page's table says the same.
  const std::string page = monthlyPageText(sums_, rates_, heading_);
  const std::string table = pagePart(page, "<table id=\"savings-table\"", "</table>");
  EXPECT_NE(table.find("<td class=\"name\">Norte BBS</td><td data-label=\"Calls\">3</td><td data-label=\"Charge\">65.00</td>"
                       "<td data-label=\"At the cheapest tariff\">60.00</td><td data-label=\"Difference\">5.00</td>"
                       "<td class=\"text\" data-label=\"Cheapest tariff and its hours\">Mon–Fri: Tariff 2, 22:00–07:59<br>"
                       "Sat, Sun: Tariff 2, all day</td>"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("<tfoot><tr><td class=\"name\">Total</td><td data-label=\"Calls\">4</td>"
                       "<td data-label=\"Charge\">77.00</td><td data-label=\"At the cheapest tariff\">72.00</td>"
                       "<td data-label=\"Difference\">5.00</td>"),
            std::string::npos)
      << table;
}

TEST_F(MonthlyPageTest, ACallInAnHourNoTariffCoversCanCostLessThanAtAnyTariff) {
  // Tariff 1 alone, weekdays 08:00-21:59: a call at 23:00 is charged the initial charge alone.
  TariffTable table;
  for (int day = 1; day <= 5; ++day)
    for (int clock = 8; clock <= 21; ++clock) setTariffHour(table.at(1, day), clock, true);
  rates_ = pageRates(list_, StepPrices{5, 7}, table, 1);
  addToPageSums(sums_, call(1, 2, 23, 1, 40, 0, 10), rates_);
  const std::vector<WeekdayGroup> groups = weekdayGroups(rates_, false);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].tariffsInUse, 0u) << "no tariff at the weekend";
  const std::vector<SavingsLine> lines = savingsLines(sums_, groups);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].parts[0].tariff, 1);
  EXPECT_DOUBLE_EQ(lines[0].cheapest, 20);
  const std::string page = monthlyPageText(sums_, rates_, heading_);
  EXPECT_NE(page.find("<td data-label=\"Difference\">-10.00</td>"), std::string::npos);
  EXPECT_NE(page.find("Tariff 1: 08:00–21:59</p>"), std::string::npos);
  EXPECT_NE(page.find("<h3 id=\"hours-2-heading\">Saturday and Sunday</h3>\r\n<p class=\"note\">no tariff</p>"),
            std::string::npos);
}

TEST_F(MonthlyPageTest, KindsOfDayAndTheirHoursAreNamedInTheLanguageOfTheSettings) {
  struct Case {
    bool english;
    unsigned wednesdayTariff;  // 0: Wednesday like the other weekdays
    std::vector<std::string> headings;
  };
  const Case cases[] = {
      {true, 0, {"Monday–Friday", "Saturday and Sunday"}},
      {false, 0, {"Lunes–viernes", "Sábado y domingo"}},
      {true, 2, {"Monday, Tuesday, Thursday and Friday", "Wednesday, Saturday and Sunday"}},
      {false, 2, {"Lunes, martes, jueves y viernes", "Miércoles, sábado y domingo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headings[0]);
    TariffTable table = dayAndNightTariffs();
    if (c.wednesdayTariff) {
      clearTariffTable(table);
      for (int day = 1; day <= DaysPerWeek; ++day)
        for (int clock = 0; clock < 24; ++clock) {
          const bool daytime = day <= 5 && day != 3 && clock >= 8 && clock <= 21;
          setTariffHour(table.at(daytime ? 1 : 2, day), clock == 0 ? 24 : clock, true);
        }
    }
    rates_ = pageRates(list_, StepPrices{5, 7}, table, 2);
    heading_.english = c.english;
    const std::string page = monthlyPageText(sums_, rates_, heading_);
    EXPECT_NE(page.find(c.english ? "<html lang=\"en\">" : "<html lang=\"es\">"), std::string::npos);
    for (std::size_t g = 0; g < c.headings.size(); ++g) {
      const std::string heading = "<h3 id=\"hours-" + std::to_string(g + 1) + "-heading\">" + c.headings[g] + "</h3>";
      EXPECT_NE(page.find(heading), std::string::npos) << heading;
    }
    EXPECT_EQ(page.find("<h3 id=\"hours-" + std::to_string(c.headings.size() + 1)), std::string::npos);
  }
  // One tariff every hour of every day.
  TariffTable allDay;
  for (int day = 1; day <= DaysPerWeek; ++day)
    for (int h = 1; h <= 24; ++h) setTariffHour(allDay.at(1, day), h, true);
  rates_ = pageRates(list_, StepPrices{5, 7}, allDay, 1);
  heading_.english = true;
  const std::string page = monthlyPageText(sums_, rates_, heading_);
  EXPECT_NE(page.find("<h3 id=\"hours-1-heading\">Every day</h3>\r\n<p class=\"note\">Tariff 1: all day</p>"),
            std::string::npos);
}

TEST(MonthlyPageText, NamesFromOutsideAreTextNeverMarkup) {
  struct Case {
    std::string cp437;
    std::string html;
  };
  const Case cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\" onload=\"x", "&quot; onload=&quot;x"},
      {"' onerror='x", "&#39; onerror=&#39;x"},
      {"Tom & Jerry &amp;", "Tom &amp; Jerry &amp;amp;"},
      {"A\x1B[31mB\x07\x7F\t", "A?[31mB???"},
      {std::string("Nul\0byte", 8), "Nul?byte"},
      {"A\xA4o \x80\xB0\xE1", "Año Ç░ß"},
      {"\xFF", "\u00A0"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(htmlText(c.cp437), c.html);
  }

  // The same names as the node's, the log's and the systems' names on a whole page.
  DestinationList list = twoDestinations();
  list.names[1] = "<script>alert(1)</script>";
  list.names[2] = "\" onload=\"x";
  const PageRates rates = pageRates(list, StepPrices{5, 7}, dayAndNightTariffs(), 2);
  PageSums sums;
  addToPageSums(sums, call(1, 2, 10, 1, 40, 1, 20), rates);
  addToPageSums(sums, call(1, 2, 11, 2, 40, 1, 12), rates);
  addToPageSums(sums, call(1, 2, 12, 0, 40, 0, 0), rates);
  PageHeading heading;
  heading.systemName = "<b>Node</b>";
  heading.logName = "<iframe name=x>";
  heading.listName = "\"KAVIX.CFG";
  const std::string page = monthlyPageText(sums, rates, heading);
  for (const char* raw : {"<script", "<b>", "<iframe", "\" onload", "\"KAVIX"})
    EXPECT_EQ(page.find(raw), std::string::npos) << raw;
  for (const char* text : {"&lt;script&gt;alert(1)&lt;/script&gt;", "&quot; onload=&quot;x", "&lt;b&gt;Node&lt;/b&gt;",
                           "&lt;iframe name=x&gt;", "&quot;KAVIX.CFG"})
    EXPECT_NE(page.find(text), std::string::npos) << text;
  // Nothing in the page reaches outside it, and the browser is told so.
  for (const char* outside : {"http:", "https:", "url(", " src=", " href=", "@import", "//"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"),
            std::string::npos);
  // UTF-8 text, CR LF line ends, no other control byte.
  for (const char c : page) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_FALSE(b < 32 && c != '\r' && c != '\n') << "control byte " << int(b);
  }
  EXPECT_EQ(page.find("\n"), page.find("\r\n") + 1);
}

TEST(MonthlyPageCharts, TheHighestBarFillsTheChartAndAZeroMonthDrawsNoBar) {
  EXPECT_DOUBLE_EQ(barLength(50, 100, 330), 165);
  EXPECT_DOUBLE_EQ(barLength(100, 100, 330), 330);
  EXPECT_DOUBLE_EQ(barLength(0, 100, 330), 0);
  EXPECT_DOUBLE_EQ(barLength(-5, 100, 330), 0);
  EXPECT_DOUBLE_EQ(barLength(5, 0, 330), 0);

  const DestinationList list = twoDestinations();
  const PageRates rates = pageRates(list, StepPrices{5, 7}, dayAndNightTariffs(), 2);
  PageSums sums;
  // January 100 (with tax 116), February only a system not in the list (0), March 50 (58).
  CostedCall january = call(1, 2, 10, 1, 40, 1, 100);
  CostedCall february = call(1, 6, 10, 0, 40, 0, 0);
  february.date.month = 2;
  CostedCall march = call(1, 6, 22, 2, 40, 2, 50);
  march.date.month = 3;
  for (const CostedCall& c : {january, february, march}) addToPageSums(sums, c, rates);
  PageHeading heading;
  heading.taxPercent = 16;
  heading.withTax = true;
  const std::string page = monthlyPageText(sums, rates, heading);

  const std::string months = pagePart(page, "<svg id=\"months-chart\"", "</svg>");
  ASSERT_FALSE(months.empty());
  EXPECT_NE(months.find("viewBox=\"0 0 480 "), std::string::npos);
  const std::vector<Rect> monthBars = rects(months);
  ASSERT_EQ(monthBars.size(), 2u) << "February has no charge: no bar";
  EXPECT_DOUBLE_EQ(monthBars[0].x + monthBars[0].width, 480 - 78) << "the largest month fills the chart";
  EXPECT_DOUBLE_EQ(monthBars[1].width, monthBars[0].width / 2);
  for (const char* figure : {">116.00</text>", ">0.00</text>", ">58.00</text>", ">Feb 1995</text>"})
    EXPECT_NE(months.find(figure), std::string::npos) << figure;

  // A long figure takes room from the bars, so that it stays inside the chart on a phone too.
  {
    PageSums large;
    CostedCall big = january;
    big.charge = 12345678.9;  // 14320987.52 with tax: 11 characters, 12 + 9 x 11 units
    addToPageSums(large, big, rates);
    const std::vector<Rect> bars = rects(pagePart(monthlyPageText(large, rates, heading), "<svg id=\"months-chart\"", "</svg>"));
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_DOUBLE_EQ(bars[0].x + bars[0].width, 480 - 111);
  }

  const std::string systems = pagePart(page, "<svg id=\"systems-chart\"", "</svg>");
  const std::vector<Rect> systemBars = rects(systems);
  ASSERT_EQ(systemBars.size(), 2u) << "the systems not in the list cost nothing: no bar";
  EXPECT_DOUBLE_EQ(systemBars[0].x + systemBars[0].width, 480 - 78);
  EXPECT_DOUBLE_EQ(systemBars[1].width, systemBars[0].width / 2);
  EXPECT_NE(systems.find(">Systems not in </text>"), std::string::npos);

  // Calls by hour: Mondays at 10 (tariff 1 and a system not in the list) fill the chart's 170
  // units; the one at 22 (tariff 2) is half of it. Tariff 1 is shaded behind 08..21, tariff 2
  // behind the other hours.
  const std::string hours = pagePart(page, "<svg id=\"hours-1-chart\"", "</svg>");
  std::vector<Rect> segments;
  int bands[3] = {};
  for (const Rect& r : rects(hours)) {
    if (r.cls.rfind("seg ", 0) == 0) segments.push_back(r);
    if (r.cls == "band t1") ++bands[1];
    if (r.cls == "band t2") ++bands[2];
  }
  EXPECT_EQ(bands[1], 14);
  EXPECT_EQ(bands[2], 10);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0].cls, "seg t0");
  EXPECT_EQ(segments[1].cls, "seg t1");
  EXPECT_DOUBLE_EQ(segments[0].height + segments[1].height, 170);
  EXPECT_DOUBLE_EQ(segments[0].y + segments[0].height, 8 + 170);
  EXPECT_DOUBLE_EQ(segments[1].y, 8);
  EXPECT_EQ(segments[2].cls, "seg t2");
  EXPECT_DOUBLE_EQ(segments[2].height, 85);
}

TEST(MonthlyPageCharts, TheTenSystemsThatCostMostAndTheRestAsOneLine) {
  DestinationList list;
  list.count = 14;
  for (int d = 1; d <= 14; ++d) list.names[static_cast<std::size_t>(d)] = "System " + std::to_string(d);
  const PageRates rates = pageRates(list, StepPrices{1, 0}, dayAndNightTariffs(), 2);
  PageSums sums;
  // System d costs d; the unknown ones nothing.
  for (int d = 1; d <= 14; ++d) addToPageSums(sums, call(1, 2, 10, d, 60, 1, d), rates);
  addToPageSums(sums, call(1, 2, 10, 0, 60, 0, 0), rates);
  const std::string page = monthlyPageText(sums, rates, PageHeading{});
  const std::string table = pagePart(page, "<table id=\"systems-table\">", "</table>");
  const std::regex row("<tr><td class=\"name\">([^<]*)</td><td>([0-9]+)</td><td>[^<]*</td><td>([^<]*)</td></tr>");
  std::vector<std::string> names;
  std::vector<std::string> charges;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1]);
    charges.push_back((*it)[3]);
  }
  const std::vector<std::string> expectedNames = {"System 14", "System 13", "System 12", "System 11",
                                                  "System 10", "System 9",  "System 8",  "System 7",
                                                  "System 6",  "System 5",  "Other systems (5)"};
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(charges.back(), "10.00") << "4 + 3 + 2 + 1 + 0";
  EXPECT_EQ(rects(pagePart(page, "<svg id=\"systems-chart\"", "</svg>")).size(), 11u);
}

TEST(MonthlyPageCharts, APageWithoutCallsStillShowsTheTariffHours) {
  const DestinationList list = twoDestinations();
  const PageRates rates = pageRates(list, StepPrices{5, 7}, dayAndNightTariffs(), 2);
  const std::string page = monthlyPageText(PageSums{}, rates, PageHeading{});
  EXPECT_NE(page.find("<p id=\"period\" class=\"sub\">No costed calls in the log.</p>"), std::string::npos);
  EXPECT_NE(page.find("<dd id=\"total-charge\">0.00</dd>"), std::string::npos);
  EXPECT_EQ(page.find("<svg id=\"months-chart\""), std::string::npos);
  EXPECT_EQ(page.find("seg t"), std::string::npos);
  EXPECT_NE(page.find("class=\"band t1\""), std::string::npos);
  EXPECT_NE(page.find("No system in the list was called."), std::string::npos);
}

TEST(MonthlyPageName, StandsBesideTheCostsReport) {
  EXPECT_EQ(monthlyPageName("Costs.KVX"), "MONTHLY.HTM");
  EXPECT_EQ(monthlyPageName("C:\\FD\\REP\\Costs.KVX"), "C:\\FD\\REP\\MONTHLY.HTM");
  EXPECT_EQ(monthlyPageName("reports/costs"), "reports/MONTHLY.HTM");
  EXPECT_EQ(monthlyPageName("D:COSTS.KVX"), "D:MONTHLY.HTM");
}

}  // namespace
}  // namespace kavix
