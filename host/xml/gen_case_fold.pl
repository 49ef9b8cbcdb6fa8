#!/usr/bin/perl
# Writes the run table of CaseFold.cpp from the Unicode character database that
# Perl carries (Unicode::UCD): the simple case foldings (statuses C and S), one
# code point to one code point, grouped into runs of equal offset and a stride
# of 1 or 2. Run: perl gen_case_fold.pl > runs.inc, then paste between the markers.
use strict;
use warnings;
use Unicode::UCD;

my @map;
for my $c (0 .. 0x10FFFF) {
  my $f = Unicode::UCD::casefold($c);
  next unless $f;
  my $s = $f->{simple};
  next unless defined $s && length $s;
  my @cps = map { hex } split ' ', $s;
  next unless @cps == 1;
  push @map, [$c, $cps[0] - $c];
}

my $i = 0;
printf "    // Unicode %s: %d foldings\n", Unicode::UCD::UnicodeVersion(), scalar @map;
while ($i < @map) {
  my ($first, $delta) = @{$map[$i]};
  my ($count, $stride) = (1, 1);
  if ($i + 1 < @map && $map[$i + 1][1] == $delta) {
    my $step = $map[$i + 1][0] - $first;
    if ($step == 1 || $step == 2) {
      ($count, $stride) = (2, $step);
      $count++ while $i + $count < @map && $map[$i + $count][1] == $delta
                     && $map[$i + $count][0] == $first + $count * $stride;
    }
  }
  printf "    {0x%05X, %d, %d, %d},\n", $first, $count, $stride, $delta;
  $i += $count;
}
