// Builds a variant of the sample model's source for the header tests:
//   pjl-variant SAMPLE.dddsrc VARIANT OUT.dddsrc NAME
// The variant file's "table N ..." lines replace the sample's tables of the main
// file, "droppjl" leaves out the sample's PJL command records, and every
// line after "records" is added to the main file ("droprecord NAME" leaves
// out the sample's main-file record NAME, so the added lines can replace
// it). The linked file becomes NAME + "L.DDD".
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: pjl-variant SAMPLE SPEC OUT NAME\n";
    return 2;
  }
  std::ifstream sample(argv[1]);
  std::ifstream spec(argv[2]);
  if (!sample || !spec) {
    std::cerr << "pjl-variant: cannot read input\n";
    return 1;
  }
  std::map<std::string, std::string> tables;
  bool dropPjl = false;
  std::set<std::string> dropped;
  std::vector<std::string> records;
  bool inRecords = false;
  for (std::string line; std::getline(spec, line);) {
    if (inRecords) {
      records.push_back(line);
      continue;
    }
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "table") {
      std::string id;
      words >> id;
      tables[id] = line;
    } else if (first == "droprecord") {
      std::string name;
      words >> name;
      dropped.insert(name);
    } else if (first == "droppjl") {
      dropPjl = true;
    } else if (first == "records") {
      inRecords = true;
    }
  }
  std::ostringstream out;
  bool inMain = false;
  bool skipping = false;
  for (std::string line; std::getline(sample, line);) {
    std::istringstream words(line);
    std::string first, second, third;
    words >> first >> second >> third;
    if (skipping) {
      if (first == "end") skipping = false;
      continue;
    }
    if (first == "file") {
      if (inMain && second == "linked") {
        for (const std::string& r : records) out << r << "\n";
      }
      inMain = second == "main";
    }
    if (inMain && first == "table" && tables.count(second)) {
      out << tables[second] << "\n";
      continue;
    }
    if (first == "header.linked") {
      out << "header.linked \"" << argv[4] << "L.DDD\"\n";
      continue;
    }
    if (inMain && first == "record" && ((dropPjl && second == "pjl") || dropped.count(third))) {
      skipping = true;
      continue;
    }
    out << line << "\n";
  }
  std::ofstream result(argv[3], std::ios::trunc);
  result << out.str();
  return result ? 0 : 1;
}
