#!/usr/bin/perl
# Writes, with Spreadsheet::WriteExcel, .xls books for the second import form: a base-information
# sheet, a rebar sheet with merged cells and PNG pictures, and an embedded-part sheet whose
# component cells are merged, with the records the import must give (writeexcel.expected).
# Usage: writeexcel_books.pl <folder> <png-plain> <png-truss> <png-web>
use strict;
use warnings;
use utf8;
use Spreadsheet::WriteExcel;

my ($folder, $plain, $truss, $web) = @ARGV;

my $book = Spreadsheet::WriteExcel->new("$folder/writeexcel_base.xls") or die;
my $s = $book->add_worksheet();
$s->merge_range(0, 0, 0, 8, "构件统计一览表", $book->add_format());
my @head = ("构件编号", "楼栋/楼层", "构件类型", "尺寸-长", "尺寸-宽", "尺寸-高", "构件数量", "混凝土等级", "唯一编码");
$s->write_string(1, $_, $head[$_]) for 0 .. $#head;
my @rows = (["KL1", "3#/2", "梁", 4200, 300, 500, 2, "C35", ""],
            ["KL2", "3#/2", "梁", 3600, 300, 500, 1, "C35", ""]);
for my $r (0 .. $#rows) {
    for my $c (0 .. 8) {
        my $v = $rows[$r][$c];
        next if $v eq "";
        if ($v =~ /^[0-9]+$/) { $s->write_number($r + 2, $c, $v); } else { $s->write_string($r + 2, $c, $v); }
    }
}
$book->close();

$book = Spreadsheet::WriteExcel->new("$folder/writeexcel_rebar.xls") or die;
$s = $book->add_worksheet();
my $merged = $book->add_format(valign => 'vcenter');
my @top = ("构件编号", "楼栋/楼层", "构件类型", "唯一编码");
$s->write_string(0, 8 + $_, $top[$_]) for 0 .. 3;
my $row = 1;
for my $number ("KL1", "KL2") {
    $s->merge_range($row, 0, $row, 7, "", $merged);
    $s->write_string($row, 8, $number);
    $s->write_string($row, 9, "3#/2");
    $s->write_string($row, 10, "梁");
    my @h = ("筋号", "级别", "直径", "钢筋图形", "根数", "单长(m)", "总长(m)", "总重(kg)");
    $s->write_string($row + 1, $_, $h[$_]) for 0 .. 7;
    my @bars = (["纵筋", "HRB400", 20, $plain, 4, 4.2, 16.8, 41.4],
                ["B_100", "HRB400", 10, $truss, 2, 4.0, 8.0, 4.9],
                ["腹筋", "HPB300", 6, $web, 4, 4.3, 17.2, 3.8],
                ["下弦", "HRB400", 8, "", 4, 4.0, 16.0, 6.3]);
    my $r = $row + 2;
    for my $b (@bars) {
        $s->write_string($r, 0, $b->[0]);
        $s->write_string($r, 1, $b->[1]);
        $s->write_number($r, 2, $b->[2]);
        $s->insert_image($r, 3, $b->[3], 1, 1) if $b->[3] ne "";
        $s->write_number($r, $_, $b->[$_]) for 4 .. 7;
        ++$r;
    }
    $row = $r;
}
$book->close();

$book = Spreadsheet::WriteExcel->new("$folder/writeexcel_embed.xls") or die;
$s = $book->add_worksheet();
$s->merge_range(0, 0, 1, 6, "预埋件明细表", $book->add_format());
my @eh = ("构件编号", "楼栋/楼层", "唯一编码", "编号", "规格", "数量", "备注");
$s->write_string(2, $_, $eh[$_]) for 0 .. 6;
$s->merge_range(3, 0, 4, 0, "KL1", $merged);
$s->merge_range(3, 1, 4, 1, "3#/2", $merged);
$s->write_string(3, 3, "DJ1");
$s->write_string(3, 4, "M20");
$s->write_number(3, 5, 4);
$s->write_string(3, 6, "吊钉");
$s->write_string(4, 3, "XH1");
$s->write_string(4, 4, "86X86");
$s->write_string(4, 5, "2");
$book->close();

# "WxH" of a PNG file, from its header.
sub png_size {
    my ($path) = @_;
    open(my $f, '<:raw', $path) or die;
    read($f, my $head, 24) == 24 or die;
    close($f);
    my ($w, $h) = unpack("N N", substr($head, 16, 8));
    return "${w}x${h}";
}
my ($ps, $ts, $ws) = (png_size($plain), png_size($truss), png_size($web));

open(my $out, '>:encoding(UTF-8)', "$folder/writeexcel.expected") or die;
for my $k (["KL1", 2, 4200], ["KL2", 1, 3600]) {
    print $out "component $k->[0]|2 kind=2 count=$k->[1] length=$k->[2] grade=3\n";
    print $out "  bar /底筋 kind=0 d=20 count=4 tw=41.40 sketch=$ps web=-\n";
    print $out "  bar B_100/B_100 kind=3 d=10 count=2 tw=15.00 sketch=$ts web=$ws\n";
    if ($k->[0] eq "KL1") {
        print $out "  part DJ1/M20 count=4\n";
        print $out "  part XH1/86X86 count=2\n";
    }
}
close($out);
