    4580:	cmpw   $0x2,(%rdi)
    4584:	jne    2542 <VariantAdd(Variant const&, Variant) [clone .cold]>
    458a:	cmp    $0x2,%si
    458e:	jne    2542 <VariantAdd(Variant const&, Variant) [clone .cold]>
    4594:	add    0x8(%rdi),%dx
    4598:	jo     45a3 <VariantAdd(Variant const&, Variant)+0x23>
    459a:	movzwl %dx,%edx
    459d:	mov    $0x2,%eax
    45a2:	ret
    45a3:	xor    %esi,%esi
    45a5:	xor    %edx,%edx
    45a7:	jmp    24a4 <AddOverflow(Variant const&, Variant)>
    45ac:	data16 cs nopw 0x0(%rax,%rax,1)
    45b7:	nopw   0x0(%rax,%rax,1)
00000000000045c0 <VariantRemainder(Variant const&, Variant)>:
