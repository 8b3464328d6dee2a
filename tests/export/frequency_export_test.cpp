// The export takes each contact's frequency from the frequency file beside the log, where it
// has one that fits the contact's band, and the band edge otherwise.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "export/export_fixture.h"

namespace logvane::testing {
namespace {

// Runs the cabrillo and adif commands over the same three-contact log once per case, changing only
// the frequency file beside it. Each case lists the frequencies expected in both outputs, which
// differ in precision, and the note expected on stderr of the Cabrillo run. The contacts are on
// 3.5, 7 and 7 MHz, the third inheriting its band from the second, so the fallback values are
// 3500, 7000 and 7000 kHz.
struct FrequencyCase {
    const char* name;
    std::optional<std::string> frequencyFile;  // nullopt: no file
    std::vector<std::string> kilohertz;        // the QSO lines' frequency fields
    std::vector<std::string> adifFreq;         // their ADIF FREQ values
    std::string note;                          // in stderr; empty: stderr is empty
};

// A file line gives the contact's number, the frequency in hertz and the radio's mode. 7025600 Hz
// rounds to 7026 in Cabrillo, while ADIF keeps 7.0256 and pads to at least three decimals, as in
// 7.000.
const FrequencyCase kCases[] = {
    {"no frequency file: band edges",
     std::nullopt,
     {" 3500", " 7000", " 7000"},
     {"3.500", "7.000", "7.000"},
     ""},
    {"every contact with its frequency, rounded to the kHz",
     "0001,3525400,CW\r\n0002,7025600,CW\r\n0003,7000000,CW\r\n",
     {" 3525", " 7026", " 7000"},
     {"3.5254", "7.0256", "7.000"},
     ""},
    {"a contact without a line keeps its band edge",
     "0002,7031000,CW\r\n",
     {" 3500", " 7031", " 7000"},
     {"3.500", "7.031", "7.000"},
     ""},
    {"damaged and cut lines are skipped and said",
     "0001,35x5000,CW\r\ngarbage\r\n0002,7031000,CW\r\n0003,70",
     {" 3500", " 7031", " 7000"},
     {"3.500", "7.031", "7.000"},
     "LOG.FRQ: 3 damaged line(s) skipped"},
    {"a frequency off the contact's band is not trusted",
     "0001,145000000,FM\r\n",
     {" 3500", " 7000", " 7000"},
     {"3.500", "7.000", "7.000"},
     "LOG.FRQ: contact 1 at 145000.0 kHz is not on its band 3.5 MHz; the band edge is used"},
    {"an empty file", "", {" 3500", " 7000", " 7000"}, {"3.500", "7.000", "7.000"}, ""},
};

TEST(FrequencyExport, CabrilloAndAdifTakeTheFrequencyFileWhereItFits) {
    for (const FrequencyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps one case's LOG.FRQ away from the next.
        TempDir dir;
        dir.write("LOG",
                  logBytes({logLine("*3.5", "+2130", "2130", "0001", "A", "N1AA", "11", "ME"),
                            logLine("*7", "", "2131", "0002", "A", "N2BB", "12", "WNY"),
                            logLine("", "", "2132", "0003", "A", "N3CC", "13", "WPA")}));
        // Agrees with the log, 3 contacts * 3 sections * 2 = 18, so there is no difference to
        // report in the cases that want stderr empty.
        dir.write("LOG.DAT", "4,3,3,18,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
        // An empty string still writes a file of no bytes, which is a different case from having
        // no file.
        if (c.frequencyFile) dir.write("LOG.FRQ", *c.frequencyFile);

        const auto cabrillo =
            runExportWith({"cabrillo", "LOG", "--start", "2026-11-07", "--mode", "CW"});
        EXPECT_EQ(cabrillo.status, 0);
        std::vector<std::string> fields;
        // The five-character frequency field starts after "QSO:" and one space, hence at + 5. Its
        // leading blank is part of the expected value.
        for (std::size_t at = cabrillo.out.find("QSO:"); at != std::string::npos;
             at = cabrillo.out.find("QSO:", at + 1))
            fields.push_back(cabrillo.out.substr(at + 5, 5));
        EXPECT_EQ(fields, c.kilohertz);
        if (c.note.empty())
            EXPECT_EQ(cabrillo.err, "");
        else
            EXPECT_NE(cabrillo.err.find(c.note), std::string::npos) << cabrillo.err;

        const auto adif = runExportWith({"adif", "LOG", "--start", "2026-11-07", "--mode", "CW"});
        EXPECT_EQ(adif.status, 0);
        std::vector<std::string> freqs;
        // An ADIF field states its own length: in "<FREQ:6>3.5254" the digits between the colon
        // and '>' give 6, and that many characters after '>' are the value.
        for (std::size_t at = adif.out.find("<FREQ:"); at != std::string::npos;
             at = adif.out.find("<FREQ:", at + 1)) {
            const std::size_t close = adif.out.find('>', at);
            const std::size_t length = std::stoul(adif.out.substr(at + 6, close - at - 6));
            freqs.push_back(adif.out.substr(close + 1, length));
        }
        EXPECT_EQ(freqs, c.adifFreq);
        // In the case with no file, this relies on a missing file reading as an empty string.
        EXPECT_EQ(dir.read("LOG.FRQ"), c.frequencyFile.value_or(""));  // never changed
    }
}

}  // namespace
}  // namespace logvane::testing
