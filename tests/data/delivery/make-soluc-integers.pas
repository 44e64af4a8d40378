program make_soluc_integers;
{ Writes SOLUC.DBF with "I" fields at a dBase III (3) or IV (4) table level, the byte order that
  this writer uses there. soluc-level4-integers-sortable.dbf was made with
    fpc -Fu/usr/lib/x86_64-linux-gnu/fpc/3.2.2/units/x86_64-linux/fcl-db make-soluc-integers.pas
    ./make-soluc-integers 4 /some/folder/
  (Debian 12, fp-units-db) and renamed. }
{$mode objfpc}{$H+}
uses SysUtils, db, dbf, dbf_fields;
var
  t: TDbf;
  level: Integer;
  defs: TDbfFieldDefs;
procedure Row(const asig, tarea: string; dia, hora: Integer; const grupo, prof, aula: string);
begin
  t.Append;
  t.FieldByName('ASIG').AsString := asig;
  t.FieldByName('TAREA').AsString := tarea;
  t.FieldByName('DIA').AsInteger := dia;
  t.FieldByName('HORA').AsInteger := hora;
  t.FieldByName('CODGRUPO').AsString := grupo;
  t.FieldByName('PROF').AsString := prof;
  t.FieldByName('AULA').AsString := aula;
  t.Post;
end;
begin
  level := StrToInt(ParamStr(1));
  t := TDbf.Create(nil);
  t.FilePathFull := ParamStr(2);
  t.TableName := 'SOLUC.DBF';
  t.TableLevel := level;
  defs := TDbfFieldDefs.Create(nil);
  with defs.AddFieldDef do begin FieldName := 'ASIG'; NativeFieldType := 'C'; Size := 10; end;
  with defs.AddFieldDef do begin FieldName := 'TAREA'; NativeFieldType := 'C'; Size := 10; end;
  with defs.AddFieldDef do begin FieldName := 'DIA'; NativeFieldType := 'I'; Size := 4; end;
  with defs.AddFieldDef do begin FieldName := 'HORA'; NativeFieldType := 'I'; Size := 4; end;
  with defs.AddFieldDef do begin FieldName := 'CODGRUPO'; NativeFieldType := 'C'; Size := 10; end;
  with defs.AddFieldDef do begin FieldName := 'PROF'; NativeFieldType := 'C'; Size := 10; end;
  with defs.AddFieldDef do begin FieldName := 'AULA'; NativeFieldType := 'C'; Size := 10; end;
  t.CreateTableEx(defs);
  t.Open;
  Row('MAT', 'CCM', 1, 3, '1ESOA', 'P1', 'A1');
  Row('MAT', 'CCM', 1, 12, '1ESOA', 'P2', 'LAB');
  Row('MAT', 'CCM', 0, 0, '1ESOA', 'P1', 'A1');
  Row('GUA', 'GUA', 5, 1, '', 'P2', '');
  t.Close;
  t.Free;
end.
